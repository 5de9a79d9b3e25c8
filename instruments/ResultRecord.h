#pragma once
// One pesticide-residue result as it travels through the program: from a channel window, a tester's memory, a file
// or the entry form to a row of T_VRESULT (or T_AUTOSAVE_VRESULT). Copied by value.
//
// Fixed-width texts hold at most their stated number of characters: longer input is cut when it enters the record
// (never splitting a surrogate pair), so a save never meets a text wider than the record. Dates that may be absent
// ("0 = none") are invalid QDateTime values.
#include <QDateTime>
#include <QString>

template <int N>
class FixedText
{
public:
    static constexpr int Width = N;
    FixedText() = default;
    FixedText(const QString &text) : text_(cut(text)) {}  // NOLINT: assigning a text is the whole point
    FixedText(const char *text) : text_(cut(QString::fromUtf8(text))) {}  // NOLINT
    FixedText &operator=(const QString &text)
    {
        text_ = cut(text);
        return *this;
    }
    operator const QString &() const { return text_; }  // NOLINT
    const QString &str() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    friend bool operator==(const FixedText &a, const FixedText &b) { return a.text_ == b.text_; }
    friend bool operator==(const FixedText &a, const QString &b) { return a.text_ == b; }

    static QString cut(const QString &text)
    {
        if (text.size() <= N)
            return text;
        qsizetype n = N;
        if (n > 0 && text.at(n - 1).isHighSurrogate())
            --n;
        return text.left(n);
    }

private:
    QString text_;
};

struct ResultRecord {
    int VResultID = 0;              // VRESULTID; -1 after a failed load
    FixedText<8> SpecialsID;
    FixedText<20> Specials;         // name from T_SPECIALS (not stored)
    FixedText<10> ProducePlaceID;
    FixedText<50> ProducePlace;     // name from T_PRODUCEPLACE (not stored)
    FixedText<45> UserID;           // the checker
    FixedText<50> CheckUnit;
    double Rate = 0;                // inhibition rate in percent
    QDateTime TimeDo;               // test time
    FixedText<50> Producer;
    QDateTime ProduceDate;          // invalid = none
    FixedText<30> BarCode;
    FixedText<50> ICTNames;         // type of the inspected company
    FixedText<80> Company;          // inspected company
    FixedText<16> ProviderType;     // instrument-type code (ProviderTypes)
    FixedText<10> Channel;
    QDateTime SongJianDate;         // date the sample was handed in; invalid = none
    double SongJianBaseNum = 0;     // base amount
    int UseUnitID = 0;
    QString UseUnitName;            // name from T_UseUnit (not stored)
    FixedText<200> Descript;
    FixedText<50> RecheckNo;
    FixedText<20> SampleNo;
    FixedText<45> VResultGUID;      // result key
    FixedText<25> DealWithResult;   // disposal
    double DealWithAmount = 0;
    int DealWithUnitID = 0;
    QString DealWithUnitName;       // name from T_UseUnit (not stored)
    FixedText<40> InspectedCompanyNo;
    FixedText<80> InspectedAddr;
    QString Farmer;
    QString CheckMode;
};
