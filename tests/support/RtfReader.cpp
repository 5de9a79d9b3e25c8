#include "tests/support/RtfReader.h"

#include <QFile>
#include <QStringDecoder>
#include <cctype>

namespace {

// Consulted only for the first control word of a group, so {\fonttbl ...} is skipped but a \info
// met in the middle of a group is not.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                              "header", "footer", "listtable", "listoverridetable", "generator"};
    return skipped.contains(word);
}

class Reader
{
public:
    explicit Reader(const QByteArray &rtf)
        : in_(rtf)
    {
    }

    QString run()
    {
        // Each group remembers whether it is skipped and how many characters follow a \uN.
        struct Group {
            bool skip;
            int uc;
        };
        QList<Group> stack{{false, 1}};
        int pendingSkip = 0;  // fallback characters of the last \uN still to drop
        // Set by '{' and cleared by any text, escape or control word; \* leaves it set, so
        // {\*\fonttbl ...} still counts as a skipped destination.
        bool groupStart = false;
        while (pos_ < in_.size()) {
            const char c = in_.at(pos_);
            if (c == '{') {
                ++pos_;
                flush();
                // A new group inherits its parent's skip flag and uc, so everything nested inside
                // a skipped destination is skipped as well.
                stack.append(stack.last());
                groupStart = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                flush();
                if (stack.size() > 1)
                    stack.removeLast();
                groupStart = false;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++pos_;
                continue;
            }
            if (c == '\\') {
                ++pos_;
                if (pos_ >= in_.size())
                    break;
                const char n = in_.at(pos_);
                if (n == '\'') {
                    // Both hex digits, at pos_+1 and pos_+2, must lie inside the input; otherwise
                    // hex stays empty and toInt gives 0.
                    const bool ok = pos_ + 2 < in_.size();
                    const QByteArray hex = ok ? in_.mid(pos_ + 1, 2) : QByteArray();
                    pos_ += 3;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                    } else if (!stack.last().skip) {
                        // Raw bytes wait for flush(), so two escapes forming one GBK character are
                        // decoded together.
                        bytes_ += char(hex.toInt(nullptr, 16));
                    }
                    groupStart = false;
                    continue;
                }
                if (n == '\\' || n == '{' || n == '}') {
                    ++pos_;
                    if (pendingSkip > 0)
                        --pendingSkip;
                    else if (!stack.last().skip)
                        bytes_ += n;
                    groupStart = false;
                    continue;
                }
                if (n == '*') {
                    ++pos_;
                    stack.last().skip = true;  // an optional destination this reader does not know
                    continue;
                }
                if (!std::isalpha(uchar(n))) {
                    ++pos_;  // other control symbols (\~, \-, ...) carry no text here
                    continue;
                }
                QByteArray word;
                while (pos_ < in_.size() && std::isalpha(uchar(in_.at(pos_))))
                    word += in_.at(pos_++);
                QByteArray number;
                if (pos_ < in_.size() && (in_.at(pos_) == '-' || std::isdigit(uchar(in_.at(pos_))))) {
                    number += in_.at(pos_++);
                    while (pos_ < in_.size() && std::isdigit(uchar(in_.at(pos_))))
                        number += in_.at(pos_++);
                }
                // One space after a control word is its delimiter, not text; a second space is
                // text.
                if (pos_ < in_.size() && in_.at(pos_) == ' ')
                    ++pos_;
                if (groupStart && isSkippedDestination(word))
                    stack.last().skip = true;
                groupStart = false;
                if (stack.last().skip)
                    continue;
                if (word == "par" || word == "line" || word == "row") {
                    text(QStringLiteral("\n"));
                } else if (word == "cell" || word == "tab") {
                    text(QStringLiteral("\t"));
                } else if (word == "uc") {
                    stack.last().uc = number.toInt();
                } else if (word == "u") {
                    int code = number.toInt();
                    if (code < 0)
                        code += 65536;
                    text(QString(QChar(char16_t(code))));
                    pendingSkip = stack.last().uc;
                }
                continue;
            }
            ++pos_;
            groupStart = false;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!stack.last().skip)
                bytes_ += c;
        }
        flush();
        return out_;
    }

private:
    // A fresh decoder each time, so no partial-character state carries over from one flush to the
    // next.
    void flush()
    {
        if (bytes_.isEmpty())
            return;
        QStringDecoder gbk("GBK");
        out_ += gbk.decode(bytes_);
        bytes_.clear();
    }
    void text(const QString &t)
    {
        flush();
        out_ += t;
    }

    QByteArray in_;
    qsizetype pos_ = 0;
    QByteArray bytes_;
    QString out_;
};

}  // namespace

QString RtfReader::PlainText(const QByteArray &rtf)
{
    return Reader(rtf).run();
}

QString RtfReader::ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return PlainText(f.readAll());
}
