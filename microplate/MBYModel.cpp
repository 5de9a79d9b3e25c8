/*
 * Stores test schemes as INI files in the Solutions folder and shapes a plate's readings into
 * per-sample values. One key table drives reading, saving and new-file creation. In it, member
 * pointers tie each key to a field of stSysSolution, and a kind decides how the key's text is
 * parsed and formatted. Loading fills a scratch scheme and copies it out only when every key
 * parses; LoadSolution also requires a defined layout before it replaces Solution. SetSampleCount
 * must follow a load so that Samples has the shape SampleWells and AssignSampleWells walk, and
 * AssignSampleWells then reads the result matrices and ODMatrix, putting defaults where they are
 * smaller.
 */
#include "microplate/MBYModel.h"

#include "foundation/settings/IniFile.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/StrDeal.h"
#include "foundation/text/WinColor.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace Plate {

QString WellName(int row, int column)
{
    // The range check keeps the letter arithmetic inside A to H: (7, 11) gives "H12", while (8, 0)
    // gives an empty text.
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return {};
    return QChar(u'A' + row) + QString::number(column + 1);
}

std::optional<MatrixCell> ParseWell(const QString &name)
{
    // Only upper-case A to H pass, so "a1" and "I1" are refused; the rest must pass
    // StrDeal::IsDigits and then lie in 1 to 12.
    if (name.size() < 2 || name[0] < u'A' || name[0] > u'H')
        return std::nullopt;
    const QString number = name.mid(1);
    if (!StrDeal::IsDigits(number))
        return std::nullopt;
    const int column = number.toInt();
    if (column < 1 || column > Columns)
        return std::nullopt;
    // The letter's offset from 'A' is the row and the number minus one is the column, so "C7"
    // becomes {2, 6}.
    return MatrixCell{name[0].unicode() - u'A', column - 1};
}

array2d FromSequence(const QVector<double> &values)
{
    // Values past the 96th are ignored, and a short sequence leaves the remaining wells 0; index
    // 9, for example, lands in row 1, column 1 (B2).
    array2d m(Rows, arrayd(Columns, 0.0));
    for (int i = 0; i < std::min<qsizetype>(values.size(), Wells); ++i)
        m[RowOf(i)][ColumnOf(i)] = values[i];
    return m;
}

QVector<double> ToSequence(const array2d &matrix)
{
    QVector<double> values(Wells, 0.0);
    for (int i = 0; i < Wells; ++i) {
        const int r = RowOf(i), c = ColumnOf(i);
        // A smaller or ragged matrix leaves its absent wells at 0 instead of indexing past its
        // end.
        if (r < matrix.size() && c < matrix[r].size())
            values[i] = matrix[r][c];
    }
    return values;
}

}  // namespace Plate

namespace {

// Key holds a reference to one of these, and CreateSolutionFile picks the colour keys by comparing
// a key's section with kStyle.
const QString kCalculate = QStringLiteral("Calculate");
const QString kCell = QStringLiteral("Cell");
const QString kStyle = QStringLiteral("Style");
const QString kOther = QStringLiteral("Other");

// One key of the scheme file: its section, name, default text and the field it fills. The table's order is the
// order in which a new file gets its keys.
struct Key {
    const QString &section;
    const char *name;
    const char *def;
    enum Kind { Text, Int32, Int16, Real } kind;
    // Exactly one of the four field pointers is set, the one matching kind; the three helpers and
    // the DiluteF entry leave the others null.
    QString stSysSolution::*text = nullptr;
    qint32 stSysSolution::*int32 = nullptr;
    qint16 stSysSolution::*int16 = nullptr;
    double stSysSolution::*real = nullptr;
};

Key textKey(const QString &section, const char *name, QString stSysSolution::*field)
{
    return Key{section, name, "", Key::Text, field};
}
Key int32Key(const QString &section, const char *name, const char *def, qint32 stSysSolution::*field)
{
    return Key{section, name, def, Key::Int32, nullptr, field};
}
Key int16Key(const QString &section, const char *name, const char *def, qint16 stSysSolution::*field)
{
    return Key{section, name, def, Key::Int16, nullptr, nullptr, field};
}

// Built once, on first use. A key missing from a file loads the def text given here; the colour
// defaults 16777215 equal the member defaults of stSysSolution.
const QVector<Key> &keys()
{
    static const QVector<Key> table = {
        int32Key(kCalculate, "DataFitting", "0", &stSysSolution::DataFitting),
        int16Key(kCalculate, "LogFormat", "0", &stSysSolution::LogFormat),
        int32Key(kCalculate, "AvgClass", "0", &stSysSolution::AvgClass),
        textKey(kCalculate, "CutOffExpression", &stSysSolution::CutOffExpression),
        textKey(kCalculate, "NCExpression", &stSysSolution::NCExpression),
        textKey(kCalculate, "PCExpression", &stSysSolution::PCExpression),
        textKey(kCalculate, "GoodExpression", &stSysSolution::GoodExpression),
        textKey(kCalculate, "DubietyExpression", &stSysSolution::DubietyExpression),
        textKey(kCalculate, "DistrustfulExpression", &stSysSolution::DistrustfulExpression),
        int16Key(kCalculate, "ConCheck", "0", &stSysSolution::ConCheck),
        int16Key(kCalculate, "IsTwiceOD", "0", &stSysSolution::IsTwiceOD),
        textKey(kCalculate, "ODExpression", &stSysSolution::ODExpression),
        textKey(kCell, "ABSList", &stSysSolution::ABSList),
        textKey(kCell, "NCList", &stSysSolution::NCList),
        textKey(kCell, "PCList", &stSysSolution::PCList),
        textKey(kCell, "StdList", &stSysSolution::StdList),
        textKey(kCell, "ConList", &stSysSolution::ConList),
        int32Key(kCell, "CType", "0", &stSysSolution::CType),
        int32Key(kCell, "ColSNum", "1", &stSysSolution::ColSNum),
        int32Key(kCell, "RowSNum", "12", &stSysSolution::RowSNum),
        int32Key(kStyle, "ABSColor", "16777215", &stSysSolution::ABSColor),
        int32Key(kStyle, "NCColor", "16777215", &stSysSolution::NCColor),
        int32Key(kStyle, "PCColor", "16777215", &stSysSolution::PCColor),
        int32Key(kStyle, "PSColor", "16777215", &stSysSolution::PSColor),
        int32Key(kStyle, "NSColor", "16777215", &stSysSolution::NSColor),
        int32Key(kStyle, "StdColor", "16777215", &stSysSolution::StdColor),
        int32Key(kStyle, "DSColor", "16777215", &stSysSolution::DSColor),
        int32Key(kStyle, "USColor", "16777215", &stSysSolution::USColor),
        textKey(kOther, "CheckProjectID", &stSysSolution::CheckProjectID),
        textKey(kOther, "DiseaseID", &stSysSolution::DiseaseID),
        Key{kOther, "DiluteF", "1", Key::Real, nullptr, nullptr, nullptr, &stSysSolution::DiluteF},
    };
    return table;
}

QString valueText(const Key &key, const stSysSolution &s)
{
    switch (key.kind) {
    case Key::Text:
        // Text values are written as they stand; numbers go through QString::number or
        // NumberText::general.
        return s.*key.text;
    case Key::Int32:
        return QString::number(s.*key.int32);
    case Key::Int16:
        return QString::number(s.*key.int16);
    case Key::Real:
        return NumberText::general(s.*key.real);
    }
    return {};
}

// Puts the text of one key into the scheme; false when it is not a number of the field's kind.
bool setValue(const Key &key, const QString &text, stSysSolution &s)
{
    // Text always succeeds, even when empty. An integer out of its field's range is refused, not
    // truncated: "40000" fails an Int16 key (max 32767) but fits an Int32 one.
    switch (key.kind) {
    case Key::Text:
        s.*key.text = text;
        return true;
    case Key::Int32: {
        const auto v = NumberText::toInteger(text);
        if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
            return false;
        s.*key.int32 = qint32(*v);
        return true;
    }
    case Key::Int16: {
        const auto v = NumberText::toInteger(text);
        if (!v || *v < std::numeric_limits<qint16>::min() || *v > std::numeric_limits<qint16>::max())
            return false;
        s.*key.int16 = qint16(*v);
        return true;
    }
    case Key::Real: {
        const auto v = NumberText::toDouble(text);
        if (!v)
            return false;
        s.*key.real = *v;
        return true;
    }
    }
    return false;
}

QString solutionsPath()
{
    // The trailing "/" lets callers append a file name directly.
    return MyApp::AppPath() + stSysSolution::Folder() + QLatin1Char('/');
}

void logRefusal(const QString &message)
{
    Mylog::WriteQuietly(message, QStringLiteral("SolutionError"));
}

}  // namespace

QString stSysSolution::FileName(const QString &name)
{
    return Folder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

bool stSysSolution::IsValidName(const QString &name)
{
    // Refusing "/", "\" and "." keeps the name a single file inside the folder. It also matters
    // because ListSolutions cuts names at their first ".", so a dotted name could not be listed
    // back.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char('.')) && !name.contains(QChar(0));
}

bool stSysSolution::LoadMBYSolution(stSysSolution &solution, const QString &name)
{
    if (!IsValidName(name))
        return false;
    try {
        // Filling a fresh scheme leaves `solution` untouched until every key has parsed; the catch
        // turns any exception from the reads into false as well.
        stSysSolution read;
        const QString file = FileName(name);
        for (const Key &key : keys()) {
            // The key's def stands in for an absent key, so a file lacking RowSNum loads 12.
            const QString text = MyReg::ReadIniString(key.section, QLatin1String(key.name), file,
                                                      QLatin1String(key.def));
            if (!setValue(key, text, read)) {
                // Logged as name, key and text, e.g. "Elisa: ColSNum=abc", and the load stops at
                // the first bad key.
                logRefusal(QStringLiteral("%1: %2=%3").arg(name, QLatin1String(key.name), text));
                return false;
            }
        }
        solution = read;
        return true;
    } catch (...) {
        return false;
    }
}

int stSysSolution::CreateSolutionFile(const QString &name)
{
    // mkpath also succeeds when the folder already exists.
    if (!IsValidName(name) || !QDir().mkpath(solutionsPath()))
        return -1;
    // Any non-zero answer of EnsureFile is passed through as it stands, so a file that is not new
    // gets no colours written.
    const int made = MyReg::EnsureFile(FileName(name));
    if (made != 0)
        return made;
    // The new file gets its colours; without them (a write that failed) it still loads, all white.
    QList<IniFile::Entry> colours;
    const stSysSolution fresh = NewScheme();
    // Only the Style keys are written; every other key stays absent and loads its default.
    for (const Key &key : keys())
        if (key.section == kStyle)
            colours.append({key.section, QLatin1String(key.name), valueText(key, fresh)});
    if (!MyReg::WriteIniStrings(FileName(name), colours))
        logRefusal(QStringLiteral("%1: the colours of a new scheme were not written").arg(name));
    return 0;
}

stSysSolution stSysSolution::NewScheme()
{
    stSysSolution s;
    // Light tones, so that a cell's black text stays readable, each apart from the grey of free wells.
    s.ABSColor = WinColor::FromColor(QColor(204, 236, 255));  // blanks: pale blue
    s.PCColor = WinColor::FromColor(QColor(255, 182, 193));   // positive controls: pink
    s.NCColor = WinColor::FromColor(QColor(190, 235, 190));   // negative controls: pale green
    s.PSColor = WinColor::FromColor(QColor(255, 110, 110));   // positive samples: red
    s.NSColor = WinColor::FromColor(QColor(110, 205, 110));   // negative samples: green
    s.StdColor = WinColor::FromColor(QColor(255, 236, 150));  // standards: pale yellow
    s.DSColor = WinColor::FromColor(QColor(255, 170, 50));    // doubtful samples: orange
    s.USColor = WinColor::FromColor(QColor(200, 170, 235));   // samples without a verdict: lavender
    return s;
}

bool stSysSolution::HasDefinedLayout() const
{
    // RowSNum <= 0 is refused before 12 % RowSNum is taken, which avoids a division by zero.
    // Traced: ConCheck 0, RowSNum 5 gives 12 % 5 = 2, false; RowSNum 6 with CType 1 gives true;
    // RowSNum 4 with CType 1 gives false.
    if (CType != 0 && CType != 1)
        return false;
    if (ConCheck == 1)
        return CType == 0 && (ColSNum == 1 || ColSNum == 2 || ColSNum == 4 || ColSNum == 8);
    if (ConCheck != 0)
        return false;
    if (RowSNum <= 0 || 12 % RowSNum != 0)
        return false;
    return CType == 0 || RowSNum == 6;
}

MBYMod &MBYMod::Instance()
{
    static MBYMod model;
    return model;
}

void MBYMod::CreateInstance()
{
    Instance();
}

QStringList MBYMod::ListSolutions()
{
    QStringList names;
    const QDir dir(solutionsPath());
    // A file name without "." makes indexOf return -1, and left(-1) returns the whole name;
    // "A.ini" becomes "A".
    for (const QString &file : dir.entryList(QDir::Files, QDir::Unsorted))
        names << file.left(file.indexOf(QLatin1Char('.')));
    // As an operator looks for a name: Chinese names by their pinyin, numbers inside names by their value
    // ("方案2" before "方案10"), letters without regard to case.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps directory order among names the collator finds equal, such as "ab" and
    // "AB".
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

bool MBYMod::LoadSolution(const QString &name)
{
    stSysSolution loaded;
    if (!stSysSolution::LoadMBYSolution(loaded, name))
        return false;
    // The layout is checked here, after parsing, so a refused scheme is logged with the four
    // fields that decide it.
    if (!loaded.HasDefinedLayout()) {
        logRefusal(QStringLiteral("%1: ConCheck=%2 CType=%3 ColSNum=%4 RowSNum=%5")
                       .arg(name)
                       .arg(loaded.ConCheck)
                       .arg(loaded.CType)
                       .arg(loaded.ColSNum)
                       .arg(loaded.RowSNum));
        return false;
    }
    Solution = loaded;
    SolutionName = name;
    return true;
}

bool MBYMod::SaveMBYSolution(const stSysSolution &solution, const QString &name)
{
    if (!stSysSolution::IsValidName(name))
        return false;
    QList<IniFile::Entry> entries;
    for (const Key &key : keys()) {
        const QString text = valueText(key, solution);
        // A line break would end the key's line and turn the rest into another key.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            return false;
        entries.append({key.section, QLatin1String(key.name), text});
    }
    // One rewrite of the file: the scheme is written whole or not at all.
    return QDir().mkpath(solutionsPath()) && MyReg::WriteIniStrings(stSysSolution::FileName(name), entries);
}

bool MBYMod::DeleteSolution(const QString &name)
{
    if (!stSysSolution::IsValidName(name))
        return false;
    // QFile::remove answers false both when the file is absent and when it cannot be removed.
    return QFile::remove(solutionsPath() + name + QStringLiteral(".ini"));
}

int MBYMod::MinimumStandards(int dataFitting)
{
    // Traced: linear (2) needs 2; cubic (3) and model 6 need 4; logit-log (4), model 5 and any
    // unknown model need 3; models 0 and 1 need none.
    switch (dataFitting) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
    case 6:
        return 4;
    default:
        return 3;
    }
}

bool MBYMod::CheckStandardList(const QString &stdList, int dataFitting)
{
    // For logit-log the list must begin with the text "0:"; this is checked before the count.
    if (dataFitting == 4 && !stdList.startsWith(QStringLiteral("0:"))) {
        MyApp::ShowWarning(QStringLiteral("做Logit-Log回归必须包含0浓度标准品!"));
        return false;
    }
    const int minimum = MinimumStandards(dataFitting);
    // The count is of StrDeal::Split parts: "0:0.1|5:0.8" under cubic gives 2 < 4, so a warning is
    // shown.
    if (StrDeal::Split(stdList, QStringLiteral("|")).size() < minimum) {
        MyApp::ShowWarning(QStringLiteral("标准品之间请用|隔开，并且不能少于") + QString::number(minimum)
                           + QStringLiteral("个，否则无法完成数据的拟合"));
        return false;
    }
    return true;
}

void MBYMod::SetSampleCount()
{
    Samples.clear();
    // An undefined layout leaves Samples empty, so AssignSampleWells then does nothing.
    if (!Solution.HasDefinedLayout())
        return;
    // Concentration mode gives ColSNum rows of 12 samples; row mode gives 8 rows of RowSNum, e.g.
    // 8 × 6 for RowSNum 6.
    if (Solution.ConcentrationMode())
        Samples = arraySample(Solution.ColSNum, QVector<sample>(Plate::Columns));
    else
        Samples = arraySample(Plate::Rows, QVector<sample>(Solution.RowSNum));
}

bool MBYMod::HasAssignedSamples() const
{
    for (const auto &row : Samples)
        for (const sample &s : row)
            if (!s.SampleNo.isEmpty())
                return true;
    return false;
}

QVector<MatrixCell> MBYMod::SampleWells(int i, int j) const
{
    QVector<MatrixCell> wells;
    if (!Solution.HasDefinedLayout())
        return wells;
    if (Solution.ConcentrationMode()) {
        // HasDefinedLayout makes these divisions exact. With ColSNum 2, g is 4 and sample [1][3]
        // covers rows 4 to 7 of column 3 (E4, F4, G4, H4). In row mode with RowSNum 6, g is 2 and
        // sample [0][2] covers A5 and A6.
        const int g = Plate::Rows / Solution.ColSNum;
        for (int k = i * g; k < i * g + g; ++k)
            wells.append({k, j});
    } else {
        const int g = Plate::Columns / Solution.RowSNum;
        for (int c = j * g; c < j * g + g; ++c)
            wells.append({i, c});
    }
    return wells;
}

void MBYMod::AssignSampleWells()
{
    for (int i = 0; i < Samples.size(); ++i) {
        for (int j = 0; j < Samples[i].size(); ++j) {
            sample &s = Samples[i][j];
            // Each source matrix may be smaller than Samples; a missing cell gives 0 or None
            // instead of an out-of-range read.
            const bool inMatrix = i < ValueMatrix.size() && j < ValueMatrix[i].size();
            s.Value = inMatrix ? ValueMatrix[i][j] : 0;
            s.Missing = i < Missing.size() && j < Missing[i].size() ? Missing[i][j] : NoValue::None;
            s.Bound = i < Bounds.size() && j < Bounds[i].size() ? Bounds[i][j] : ValueBound::None;
            s.Cause = i < BoundCauses.size() && j < BoundCauses[i].size() ? BoundCauses[i][j] : BoundCause::None;
            // Cleared on every pass, so a Straddles left over from an earlier assignment does not
            // carry into this one.
            s.Straddles = false;
            QStringList ods, names;
            for (const MatrixCell &w : SampleWells(i, j)) {
                // A well outside ODMatrix contributes the OD text of 0, so ODs and Wells always
                // list the same number of entries.
                const bool hasOD = w.Row < ODMatrix.size() && w.Column < ODMatrix[w.Row].size();
                ods << NumberText::general(hasOD ? ODMatrix[w.Row][w.Column] : 0);
                names << Plate::WellName(w.Row, w.Column);
            }
            s.ODs = ods.join(QLatin1Char(','));
            s.Wells = names.join(QLatin1Char(','));
        }
    }
}
