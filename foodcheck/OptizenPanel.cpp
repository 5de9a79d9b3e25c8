/*
 * Keeps the state of the Optizen photometer panel: the model, the chosen item's page and index,
 * and eight channel boxes (a blank and seven channels). The item lists are static tables built
 * once. Choosing an item applies its group, which decides which boxes are enabled and how the
 * blank and first boxes are captioned. channelList and duration turn the ticked boxes into the
 * channel text and run length for the instrument. restore2120 and store2120 keep ticks and the
 * item under the Optizen2120 section, and startProgress then tick count the run's progress.
 */
#include "foodcheck/OptizenPanel.h"

#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"

#include <optional>

namespace {

using Group = OptizenPanel::ChannelGroup;

const QString OptizenSection = QStringLiteral("Optizen2120");
// Index 0 is the blank box and 1 to 7 the channels, matching boxes_; these are also the stored key
// names.
const char *const OptizenBoxKeys[OptizenPanel::BoxCount] = {"ChannelBlank", "Channel1", "Channel2", "Channel3",
                                                             "Channel4",     "Channel5", "Channel6", "Channel7"};
const char *const OptizenChannelCaptions[OptizenPanel::BoxCount] = {
    "空白样(B)", "第一通道(1)", "第二通道(2)", "第三通道(3)", "第四通道(4)", "第五通道(5)", "第六通道(6)", "第七通道(7)"};

OptizenPanel::Item optizenItem(const char *caption, const char *code, const char *stored, Group group)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(code), QString::fromUtf8(stored), group};
}

// Only these two codes make the run length grow with the number of channels.
bool isOptizenDye(const QString &code)
{
    return code == QLatin1String("4001") || code == QLatin1String("4002");
}

// "True"/"False" (any case) and "-1"/"0"; anything else is no boolean.
std::optional<bool> optizenSwitch(const QString &text)
{
    // Surrounding spaces are ignored: " TRUE " reads as true, while "1" is no boolean.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1"))
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

}  // namespace

OptizenPanel::Model OptizenPanel::ModelOf(int deviceIndicator)
{
    // Only the value 8 selects the 2120; any other value gives the 2120A.
    return deviceIndicator == 8 ? Model::Optizen2120 : Model::Optizen2120A;
}

const QVector<OptizenPanel::Item> &OptizenPanel::Items2120()
{
    // Built once on first use; the code is the 1-based position in uppercase hex, so the tenth
    // item is "A" and the eleventh "B".
    static const QVector<Item> items = [] {
        const char *const names[] = {"农药残留", "亚硝酸盐",     "二氧化硫", "甲醛",   "吊白块", "奶粉蛋白质",
                                     "液体奶蛋白质", "重金属", "硝酸盐",   "硼砂", "双氧水"};
        QVector<Item> list;
        for (int i = 0; i < 11; ++i) {
            const QString name = QString::fromUtf8(names[i]);
            list << Item{QStringLiteral("%1 - %2").arg(i + 1).arg(name), QString::number(i + 1, 16).toUpper(), name,
                         i == 0 ? Group::Pesticide : Group::All};
        }
        return list;
    }();
    return items;
}

const QVector<OptizenPanel::Item> &OptizenPanel::StandardItems()
{
    static const QVector<Item> items = {
        optizenItem("1 - 农药残留", "1001", "农药残留", Group::Pesticide),
        optizenItem("2 - 亚硝酸盐", "2003", "亚硝酸盐", Group::All),
        optizenItem("3 - 二氧化硫", "2004", "二氧化硫", Group::All),
        optizenItem("4 - 甲醛", "2005", "甲醛", Group::All),
        optizenItem("5 - 吊白块", "2006", "吊白块", Group::All),
        optizenItem("6 - 奶粉蛋白质", "2007", "奶粉蛋白质", Group::All),
        optizenItem("7 - 液体蛋白质", "2008", "液体蛋白质", Group::All),
        optizenItem("8 - 重金属", "2009", "重金属", Group::All),
        optizenItem("9 - 亚硝酸盐", "2010", "硝酸盐", Group::All),
        optizenItem("10 - 硼砂", "2011", "硼砂", Group::All),
        optizenItem("11 - 双氧水", "2012", "双氧水", Group::All),
        optizenItem("12 - 过氧化值", "2013", "过氧化值", Group::All),
        optizenItem("13 - 氨基酸态氮", "2014", "氨基酸态氮", Group::All),
        optizenItem("14 - 谷氨酸钠", "2015", "谷氨酸钠", Group::All),
        optizenItem("15 - 糖精钠", "2016", "糖精钠", Group::All),
        optizenItem("16 - 甜蜜素", "2017", "甜蜜素", Group::All),
    };
    return items;
}

const QVector<OptizenPanel::Item> &OptizenPanel::SpecialItems()
{
    static const QVector<Item> items = {
        optizenItem("1 - 食盐碘", "2018", "食盐碘", Group::All),
        optizenItem("2 - 芝麻油纯度", "2019", "芝麻油纯度", Group::All),
        optizenItem("3 - 果糖葡萄糖", "2020", "果糖葡萄糖", Group::All),
        optizenItem("4 - 过氧化苯甲酰", "2021", "过氧化苯甲酰", Group::All),
        optizenItem("5 - 猪油丙二醛", "2022", "猪油丙二醛", Group::All),
        optizenItem("6 - 蜂蜜水分", "2023", "蜂蜜水分", Group::All),
        optizenItem("7 - 甲醇", "3002", "甲醇", Group::Odd),
        optizenItem("8 - 苯多酚", "2028", "茶多酚", Group::All),
        optizenItem("9 - 蜂蜜蔗糖", "3003", "蜂蜜蔗糖", Group::Odd),
        optizenItem("10 - 余氯", "3001", "余氯", Group::Odd),
        optizenItem("11 - 面粉中铝", "2030", "面粉中铝", Group::All),
        optizenItem("12 - 香兰素", "2031", "香兰素", Group::All),
        optizenItem("13 - 组胺", "2032", "组胺", Group::All),
        optizenItem("14 - 硫化物", "2033", "硫化物", Group::All),
        optizenItem("15 - 合成色素1", "4001", "合成色素1", Group::Odd),
        optizenItem("16 - 合成色素2", "4002", "合成色素2", Group::Odd),
    };
    return items;
}

OptizenPanel::OptizenPanel(Model model)
    : model_(model)
{
    for (int b = 0; b < BoxCount; ++b)
        boxes_[size_t(b)].caption = QString::fromUtf8(OptizenChannelCaptions[b]);
    applyGroup();
}

const OptizenPanel::Item &OptizenPanel::item() const
{
    // The 2120 has one list, so page_ is not consulted for it.
    if (model_ == Model::Optizen2120)
        return Items2120()[index_];
    return (page_ == SpecialPage ? SpecialItems() : StandardItems())[index_];
}

bool OptizenPanel::chooseItem(int page, int index)
{
    // The 2120 has page 0 only, the 2120A pages 0 and 1; a refused choice leaves page, index and
    // boxes unchanged.
    const int pages = model_ == Model::Optizen2120 ? 1 : 2;
    if (page < 0 || page >= pages)
        return false;
    const QVector<Item> &items =
        model_ == Model::Optizen2120 ? Items2120() : (page == SpecialPage ? SpecialItems() : StandardItems());
    if (index < 0 || index >= items.size())
        return false;
    // Page and index change together only after both were checked, so item() always indexes a
    // valid list.
    page_ = page;
    index_ = index;
    applyGroup();
    return true;
}

void OptizenPanel::applyGroup()
{
    Box &blank = boxes_[0];
    Box &first = boxes_[1];
    switch (group()) {
    case Group::Pesticide:
        // The blank and first boxes are replaced whole from a braced list, so their earlier state
        // goes.
        blank = {true, false, QStringLiteral("空白样(B)")};
        first = {true, false, QStringLiteral("对照(1)")};
        for (int b = 2; b < BoxCount; ++b)
            boxes_[size_t(b)].enabled = true;
        break;
    case Group::All:
        blank.enabled = true;
        blank.caption = QStringLiteral("对照(B)");
        first.enabled = true;
        first.caption = QStringLiteral("第一通道(1)");
        for (int b = 2; b < BoxCount; ++b)
            boxes_[size_t(b)].enabled = true;
        break;
    // Here the blank box is disabled, channel 1 and the odd channels 3, 5 and 7 are enabled, and
    // 2, 4 and 6 are disabled.
    case Group::Odd:
        blank.enabled = false;
        blank.caption = QStringLiteral("对照(B)");
        first.enabled = true;
        first.caption = QStringLiteral("第一通道(1)");
        for (int b = 2; b < BoxCount; ++b)
            boxes_[size_t(b)].enabled = b % 2 == 1;
        break;
    }
}

void OptizenPanel::setTicked(int box, bool ticked)
{
    // A box number outside 0 to BoxCount - 1 is ignored.
    if (box >= 0 && box < BoxCount)
        boxes_[size_t(box)].ticked = ticked;
}

void OptizenPanel::tickAll(bool ticked)
{
    for (Box &b : boxes_)
        b.ticked = ticked;
}

QString OptizenPanel::channelList() const
{
    // In the pesticide group channel 1 is the control and is never listed.
    const bool control = group() == Group::Pesticide;
    QString list;
    // The 2120 takes semicolons: ticks on 2, 3 and 5 give "2;3;5;", and the trailing separator is
    // chopped.
    if (model_ == Model::Optizen2120) {
        for (int channel = 1; channel < BoxCount; ++channel) {
            if (!boxes_[size_t(channel)].ticked || (channel == 1 && control))
                continue;
            list += QString::number(channel);
            if (channel < 7)
                list += QLatin1Char(';');
        }
        if (list.endsWith(QLatin1Char(';')))
            list.chop(1);
        return list;
    }
    // The 2120A takes bare digits, e.g. "1357"; a disabled even channel is skipped even when
    // ticked.
    for (int channel = 1; channel < BoxCount; ++channel) {
        const Box &box = boxes_[size_t(channel)];
        if (!box.ticked)
            continue;
        if (channel == 1 && control)
            continue;
        if (channel % 2 == 0 && !box.enabled)
            continue;
        list += QString::number(channel);
    }
    return list;
}

int OptizenPanel::duration(const QString &channelList) const
{
    // Pesticide runs take 200; a 2120A dye item takes 60 per listed channel plus 20, so "135"
    // gives 200; every other item takes 60.
    if (group() == Group::Pesticide)
        return 200;
    if (model_ == Model::Optizen2120A && isOptizenDye(item().code))
        return 60 * int(channelList.size()) + 20;
    return 60;
}

void OptizenPanel::restore2120()
{
    for (int b = 0; b < BoxCount; ++b) {
        const QString stored = MyReg::ReadString(OptizenSection, QLatin1String(OptizenBoxKeys[b]), false, QString());
        // A missing or unreadable value ticks the blank and first boxes and leaves the others
        // unticked.
        boxes_[size_t(b)].ticked = optizenSwitch(stored).value_or(b <= 1);
    }
    if (model_ != Model::Optizen2120) {
        applyGroup();  // the 2120A keeps its own item; its group still rules the boxes
        return;
    }
    const QString stored = MyReg::ReadString(OptizenSection, QStringLiteral("CheckItem"), false, QStringLiteral("0"));
    // A stored index that is no number or is out of range falls back to item 0.
    if (!chooseItem(0, NumberText::toIntOr(stored.trimmed(), 0)))
        chooseItem(0, 0);
}

void OptizenPanel::store2120() const
{
    // Ticks are written as "-1" and "0", which optizenSwitch reads back.
    MyReg::WriteString(OptizenSection, QStringLiteral("CheckItem"), false, QString::number(index_));
    for (int b = 0; b < BoxCount; ++b)
        MyReg::WriteString(OptizenSection, QLatin1String(OptizenBoxKeys[b]), false,
                           boxes_[size_t(b)].ticked ? QStringLiteral("-1") : QStringLiteral("0"));
}

void OptizenPanel::startProgress(int duration)
{
    elapsed_ = 0;
    duration_ = duration;
}

OptizenPanel::Tick OptizenPanel::tick(bool instrumentPending)
{
    ++elapsed_;
    // Times out only once elapsed passes duration + 20 while the instrument is still pending: with
    // a duration of 60, the 81st tick times out.
    if (elapsed_ > duration_ + 20 && instrumentPending)
        return Tick::TimedOut;
    return instrumentPending ? Tick::Running : Tick::Finished;
}
