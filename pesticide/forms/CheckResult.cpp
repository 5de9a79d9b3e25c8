/*
 * Runs the result-entry dialog of a pesticide test: a vertical grid whose editors mirror the
 * CheckResultValues held by entry_. Every change follows the same round trip: ReadRows copies the
 * editors into entry_.values, the entry's logic runs, and WriteRows copies the values back. The
 * TextRows table drives both directions for the text fields; the verdict row is handled on its
 * own. The static Show functions build a dialog on the stack and prepare it as a new, edited,
 * auto-saved or instrument result. They then cascade it among the other open result windows, run
 * it modally and report a save by the save button having been disabled. Closing is refused until
 * the entry allows it or a save closed the dialog.
 */
#include "pesticide/forms/CheckResult.h"

#include "pesticide/forms/CheckDataSel.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/RefusedField.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

// When set, execModal calls it with the placed dialog just before exec.
std::function<void(TFrmCheckResult &)> TFrmCheckResult::beforeExec;

namespace {

using K = TcxEditorKind;

// The text an editor shows (numbers as typed, so that a row that holds no number is noticed on save).
QString textOf(const TcxRowEditor *e)
{
    // A missing editor reads as empty text.
    if (!e)
        return {};
    // The verdict's image pick list yields its item value as text, which ReadRows compares with
    // "1".
    if (e->kind() == K::ImagePickList)
        return e->value().toString();
    return e->displayText();
}

void setText(TcxRowEditor *e, const QString &text)
{
    if (!e)
        return;
    // A fixed pick list selects its item by text; text not in the list makes findText return -1,
    // leaving no item selected.
    if (auto *combo = qobject_cast<QComboBox *>(e->widget()); combo && !combo->isEditable() &&
                                                              e->kind() == K::PickList) {
        combo->setCurrentIndex(combo->findText(text));
        return;
    }
    // Number, date and time editors get the raw text in their line edit rather than through
    // setValue. The line edit is either a child of the editor's widget or that widget itself.
    if (e->kind() == K::Number || e->kind() == K::Date || e->kind() == K::Time) {
        // The rows keep the text they were given; only the kinds' own reading applies on save.
        if (auto *line = e->widget()->findChild<QLineEdit *>(); line && !qobject_cast<QLineEdit *>(e->widget()))
            line->setText(text);
        else if (auto *own = qobject_cast<QLineEdit *>(e->widget()))
            own->setText(text);
        return;
    }
    // Every other kind takes the text through setValue.
    e->setValue(text);
}

// The text rows of the grid (row name, editor of the row) and the value each holds; the verdict row holds a number
// and is read and written on its own.
struct RowBinding {
    const char *row;
    int index;
    QString CheckResultValues::*field;
};
// Each entry binds one editor, given by row name and index, to one QString member. A row with two
// editors appears twice, for example cxVGResultMERTimeDo with index 0 for testDate and index 1 for
// testTime. ReadRows and WriteRows both walk this table, so an entry added here is read and
// written alike.
const RowBinding TextRows[] = {
    {"cxVGResultMERRate", 0, &CheckResultValues::rate},
    {"cxVGResultMERStandard", 0, &CheckResultValues::threshold},
    {"cxVGResultMERMeasure", 0, &CheckResultValues::measureName},
    {"cxVGResultMERMeasure", 1, &CheckResultValues::estimate},
    {"cxVGResultSampleNo", 0, &CheckResultValues::sampleNo},
    {"cxVGResultSpecials", 0, &CheckResultValues::specials},
    {"cxVGResultSpecialsID", 0, &CheckResultValues::specialsID},
    {"cxVGResultMERTimeDo", 0, &CheckResultValues::testDate},
    {"cxVGResultMERTimeDo", 1, &CheckResultValues::testTime},
    {"cxVGResultSJDate", 0, &CheckResultValues::sjDate},
    {"cxVGResultMERBaseNum", 0, &CheckResultValues::baseNum},
    {"cxVGResultMERBaseNum", 1, &CheckResultValues::baseUnit},
    {"cxVGResultHabitat", 0, &CheckResultValues::habitat},
    {"cxVGResultHabitatID", 0, &CheckResultValues::habitatID},
    {"cxVGResultProducer", 0, &CheckResultValues::producer},
    {"cxVGResultPRODUCERCODE", 0, &CheckResultValues::producerCode},
    {"cxVGResultProduceDate", 0, &CheckResultValues::produceDate},
    {"cxVGResultaprodTracId", 0, &CheckResultValues::aprodTracId},
    {"cxVGResultReceivingId", 0, &CheckResultValues::receivingId},
    {"cxVGResultBarCode", 0, &CheckResultValues::barCode},
    {"cxVGResultPackCode", 0, &CheckResultValues::packCode},
    {"cxVGResultInspectedCompanyNo", 0, &CheckResultValues::companyNo},
    {"cxVGResultInspectedCompany", 0, &CheckResultValues::company},
    {"cxVGResultInspectedAddr", 0, &CheckResultValues::companyAddr},
    {"cxVGResultFarmer", 0, &CheckResultValues::farmer},
    {"cxVGResultInspectedCompanyType", 0, &CheckResultValues::companyType},
    {"cxVGResultDealResult", 0, &CheckResultValues::dealResult},
    {"cxVGResultMERDealAmount", 0, &CheckResultValues::dealAmount},
    {"cxVGResultMERDealAmount", 1, &CheckResultValues::dealUnit},
    {"cxVGResultCheckMode", 0, &CheckResultValues::checkMode},
    {"cxVGResultCheckUnit", 0, &CheckResultValues::checkUnit},
    {"cxVGResultChecker", 0, &CheckResultValues::checker},
    {"cxVGResultUserID", 0, &CheckResultValues::userID},
    {"cxVGResultRecheckNo", 0, &CheckResultValues::recheckNo},
    {"cxVGResultMemo", 0, &CheckResultValues::memo},
    {"cxVGResultGUID", 0, &CheckResultValues::guid},
};

// The result windows in the order they were made (made and freed on the main thread only).
QList<TFrmCheckResult *> &resultWindows()
{
    // A function-local static: the constructor appends to it and the destructor removes from it,
    // so it holds only live windows, in creation order.
    static QList<TFrmCheckResult *> windows;
    return windows;
}

}  // namespace

TFrmCheckResult::TFrmCheckResult(QWidget *owner)
    : QDialog(owner)
{
    // Registered before anything else, so that placeAmongOpenResults in a later window can count
    // this one.
    resultWindows() << this;
    setObjectName(QStringLiteral("FrmCheckResult"));
    setWindowTitle(QStringLiteral("农药残留检测结果"));
    auto *v = new QVBoxLayout(this);
    lblChannel = new QLabel(this);
    lblChannel->setObjectName(QStringLiteral("lblChannel"));
    v->addWidget(lblChannel);
    cxVGResult = new TcxVerticalGrid(this);
    cxVGResult->setObjectName(QStringLiteral("cxVGResult"));
    v->addWidget(cxVGResult, 1);
    // The fields come before the buttons under them.
    buildRows();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // With auto-default off, Enter in an editor does not press one of these buttons.
    btnSave->setAutoDefault(false);
    btnPrint->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExit);
    v->addLayout(buttons);
    resize(460, 720);
    WindowKeys::BindSave(btnSave);
    WindowKeys::BindPrint(btnPrint);

    connect(btnSave, &QPushButton::clicked, this, &TFrmCheckResult::btnSaveClick);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmCheckResult::btnPrintClick);
    // Exit goes through the overridden reject, which can refuse to close.
    connect(btnExit, &QPushButton::clicked, this, &TFrmCheckResult::reject);

    // Creation: the lists, the checker, the remembered values, today's dates and a new sample number.
    entry_.Create();
    // The unit picker lists the first member of each pair in entry_.units, which Create filled;
    // the deal-amount unit reuses the same list.
    editor(QStringLiteral("cxVGResultMERBaseNum"), 1)->setItems([this] {
        QStringList names;
        for (const auto &u : entry_.units)
            names << u.first;
        return names;
    }());
    editor(QStringLiteral("cxVGResultMERDealAmount"), 1)->setItems(editor(QStringLiteral("cxVGResultMERBaseNum"), 1)->items());
    editor(QStringLiteral("cxVGResultDealResult"))->setItems(entry_.disposeResults);
    editor(QStringLiteral("cxVGResultInspectedCompanyType"))->setItems(entry_.companyTypes);
    // Shows the values Create put into entry_.values.
    WriteRows();
}

TFrmCheckResult::~TFrmCheckResult()
{
    // Removed here so that a later cascade never touches a freed window.
    resultWindows().removeAll(this);
}

void TFrmCheckResult::placeAmongOpenResults()
{
    // Only the other result windows that are visible take part in the cascade.
    QList<TFrmCheckResult *> cascade;
    for (TFrmCheckResult *w : resultWindows())
        if (w != this && w->isVisible())
            cascade << w;
    // The area is the main window's frame while it is shown, otherwise the screen's available
    // geometry; with neither, the area is empty and the dialog opens where Qt puts it.
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = main && main->isVisible() ? main->frameGeometry()
                                                 : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isEmpty())
        return;
    // A shown window tells what the window manager adds; before that, a title bar of the font's height.
    const TFrmCheckResult *shown = cascade.isEmpty() ? nullptr : cascade.first();
    // Title height is the gap between a shown window's inside and its frame, but never less than
    // the font height plus 10.
    const int title = std::max(shown ? shown->geometry().top() - shown->frameGeometry().top() : 0,
                               fontMetrics().height() + 10);
    // Decoration is the frame size less the inside size. Without a shown window it is 8 wide and
    // title plus 4 high: a font height of 14 gives a title of 24 and a decoration of 8 by 28.
    const QSize decoration = shown ? shown->frameGeometry().size() - shown->size() : QSize(8, title + 4);
    // The whole window with its buttons inside the area: the grid scrolls instead.
    if (height() + decoration.height() > area.height())
        resize(width(), area.height() - decoration.height());
    if (cascade.isEmpty())
        return;  // the only one: over its owner, as a dialog opens
    // winId makes Qt create the native window, so windowHandle is not null for setTransientParent.
    winId();
    // The newest open result window becomes this window's transient parent.
    windowHandle()->setTransientParent(cascade.last()->windowHandle());
    const QSize frame = (shown ? shown->size() : size()) + decoration;
    // Each open window is resized and moved into slot i of CheckResultRules::CascadeFrame, so the
    // whole cascade is laid out again each time a result window opens. This one takes the next
    // slot.
    for (int i = 0; i < cascade.size(); ++i) {
        const QRect at = CheckResultRules::CascadeFrame(area, frame, i, title);
        cascade[i]->resize(at.size() - decoration);
        cascade[i]->move(at.topLeft());
    }
    // This one's frame is not known before it is shown: its inside goes where a shown one's frame puts it.
    const QRect at = CheckResultRules::CascadeFrame(area, frame, int(cascade.size()), title);
    // cascade is not empty here, so shown is set; its inside offset turns the slot's frame
    // position into this window's inside position.
    setGeometry(QRect(at.topLeft() + (shown->geometry().topLeft() - shown->frameGeometry().topLeft()),
                      at.size() - decoration));
}

int TFrmCheckResult::execModal()
{
    placeAmongOpenResults();
    // The hook runs after placement, so it sees the final geometry.
    if (beforeExec)
        beforeExec(*this);
    return exec();
}

void TFrmCheckResult::buildRows()
{
    TcxVerticalGrid *g = cxVGResult;
    // Editors are added in the order of kinds, so their indexes match that order and the TextRows
    // indexes.
    auto multi = [g](const char *name, const QString &caption, std::initializer_list<K> kinds) {
        auto *row = g->addMultiEditorRow(QLatin1String(name), caption);
        for (K k : kinds)
            row->addEditor(k);
        return row;
    };
    // Turns one editor of a row into a read-only label no wider than 40 pixels.
    auto unitLabel = [](TcxCustomRow *row, int index, const QString &text) {
        row->editor(index)->setValue(text);
        row->editor(index)->setReadOnly(true);
        row->editor(index)->widget()->setMaximumWidth(40);
    };

    auto *rate = multi("cxVGResultMERRate", QStringLiteral("抑制率"), {K::Text, K::Text});
    unitLabel(rate, 1, QStringLiteral("%"));
    rate->editor(0)->setForm(rate->caption());
    auto *standard = multi("cxVGResultMERStandard", QStringLiteral("参照标准 <"), {K::Text, K::Text});
    unitLabel(standard, 1, QStringLiteral("%"));
    standard->editor(0)->setReadOnly(true);
    // Item 0 is a pass and item 1 a fail; ReadRows maps the value "1" to verdict 1 and anything
    // else to 0.
    auto *verdict = g->addEditorRow(QStringLiteral("cxVGResultResult"), QStringLiteral("检测结论"), K::ImagePickList);
    verdict->editor()->addImageItem(0, QStringLiteral("合格"));
    verdict->editor()->addImageItem(1, QStringLiteral("不合格"));
    verdict->editor()->setFixedList(true);
    // The verdict is shown as a picture: a tick for a pass, a cross for a fail.
    if (auto *combo = qobject_cast<QComboBox *>(verdict->editor()->widget())) {
        combo->setItemIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
        combo->setItemIcon(1, style()->standardIcon(QStyle::SP_DialogCancelButton));
    }
    // Editor 0 is the reference pesticide with its picker button; editor 1 is the read-only
    // estimate, bound to estimate in TextRows.
    auto *measure = multi("cxVGResultMERMeasure", QStringLiteral("参照农药"), {K::ButtonEdit, K::Text});
    measure->editor(1)->setReadOnly(true);
    measure->editor(1)->widget()->setToolTip(QStringLiteral("估算"));
    g->addEditorRow(QStringLiteral("cxVGResultSampleNo"), QStringLiteral("样品编号"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultSpecials"), QStringLiteral("样品品种"), K::ButtonEdit)
        ->editor()->setButtonCount(2);
    multi("cxVGResultMERTimeDo", QStringLiteral("检测日期"), {K::Date, K::Time})->editor(1)->widget()->setToolTip(
        QStringLiteral("时间"));
    g->addEditorRow(QStringLiteral("cxVGResultSJDate"), QStringLiteral("送检日期"), K::Date);
    auto *base = multi("cxVGResultMERBaseNum", QStringLiteral("抽样基数"), {K::Number, K::PickList});
    base->editor(0)->setForm(base->caption());
    base->editor(1)->setFixedList(true);
    base->editor(1)->widget()->setToolTip(QStringLiteral("单位"));
    g->addEditorRow(QStringLiteral("cxVGResultHabitat"), QStringLiteral("产地"), K::ButtonEdit)->editor()->setButtonCount(2);
    g->addEditorRow(QStringLiteral("cxVGResultProducer"), QStringLiteral("生产单位"), K::ButtonEdit);
    g->addEditorRow(QStringLiteral("cxVGResultProduceDate"), QStringLiteral("生产日期"), K::Date);
    g->addEditorRow(QStringLiteral("cxVGResultaprodTracId"), QStringLiteral("生产档案号"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultReceivingId"), QStringLiteral("采收批次"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultBarCode"), QStringLiteral("检测码/条形码"), K::Text);
    // The pack code row is hidden but stays in TextRows, so its value still goes out and comes
    // back.
    g->addEditorRow(QStringLiteral("cxVGResultPackCode"), QStringLiteral("产品包装编号"), K::Text)->setVisible(false);
    g->addEditorRow(QStringLiteral("cxVGResultInspectedCompanyNo"), QStringLiteral("被检单位编号"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultInspectedCompany"), QStringLiteral("被检单位"), K::ButtonEdit)
        ->editor()->setButtonCount(2);
    g->addEditorRow(QStringLiteral("cxVGResultInspectedAddr"), QStringLiteral("被检单位地址"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultFarmer"), QStringLiteral("户或档主"), K::Text);
    g->addEditorRow(QStringLiteral("cxVGResultInspectedCompanyType"), QStringLiteral("单位类型"), K::PickList);
    g->addEditorRow(QStringLiteral("cxVGResultDealResult"), QStringLiteral("处理结果"), K::PickList)
        ->editor()->setFixedList(true);
    auto *deal = multi("cxVGResultMERDealAmount", QStringLiteral("处理数量"), {K::Number, K::PickList});
    deal->editor(0)->setForm(deal->caption());
    deal->editor(1)->setFixedList(true);
    deal->editor(1)->widget()->setToolTip(QStringLiteral("单位"));
    auto *mode = g->addEditorRow(QStringLiteral("cxVGResultCheckMode"), QStringLiteral("监测模式"), K::PickList);
    mode->editor()->setItems(TCheckResultEntry::CheckModes());
    g->addEditorRow(QStringLiteral("cxVGResultCheckUnit"), QStringLiteral("检测单位"), K::ButtonEdit);
    g->addEditorRow(QStringLiteral("cxVGResultChecker"), QStringLiteral("检测员"), K::ButtonEdit);
    g->addEditorRow(QStringLiteral("cxVGResultRecheckNo"), QStringLiteral("复检"), K::ButtonEdit);
    g->addEditorRow(QStringLiteral("cxVGResultMemo"), QStringLiteral("备注"), K::Text);
    // These key rows are never shown; TextRows still reads and writes them, so their keys reach
    // the save.
    for (const char *hidden : {"cxVGResultSpecialsID", "cxVGResultHabitatID", "cxVGResultUserID", "cxVGResultGUID",
                               "cxVGResultPRODUCERCODE"})
        g->addEditorRow(QLatin1String(hidden), QString(), K::Text)->setVisible(false);

    // The rechecked result is a key: it comes from its picker only.
    editor(QStringLiteral("cxVGResultRecheckNo"))->widget()->findChild<QLineEdit *>()->setReadOnly(true);
    // A name typed takes its key from the dictionary row it names; until then (and when it names none) it has no
    // key, so that name and key never part: the save asks for the row.
    for (const auto &[name, key] : {std::pair{"cxVGResultSpecials", "cxVGResultSpecialsID"},
                                    std::pair{"cxVGResultHabitat", "cxVGResultHabitatID"},
                                    std::pair{"cxVGResultChecker", "cxVGResultUserID"},
                                    std::pair{"cxVGResultProducer", "cxVGResultPRODUCERCODE"}}) {
        // Each edit of the name row empties its key row, so the next ReadRows stores an empty key
        // until a pick or a typed dictionary row sets it again.
        TcxRowEditor *keyEditor = editor(QLatin1String(key));
        connect(editor(QLatin1String(name)), &TcxRowEditor::edited, this, [keyEditor] { setText(keyEditor, {}); });
    }

    // Every listed row's buttons go to pick with the button's index. Rows with no dictionary
    // picker, here only cxVGResultRecheckNo, skip the typed-row lookup.
    for (const char *name : {"cxVGResultMERMeasure", "cxVGResultSpecials", "cxVGResultHabitat", "cxVGResultProducer",
                             "cxVGResultInspectedCompany", "cxVGResultCheckUnit", "cxVGResultChecker",
                             "cxVGResultRecheckNo"}) {
        const QString rowName = QLatin1String(name);
        connect(editor(rowName), &TcxRowEditor::buttonClicked, this, [this, rowName](int b) { pick(rowName, b); });
        if (!pickerOf(rowName))
            continue;
        // The callback reads the rows before taking the fields and writes them back after, so
        // edits in other rows survive the WriteRows.
        TakeTypedRow(editor(rowName), [this, rowName] { return *pickerOf(rowName); },
                     [this, rowName](const QStringList &fields) {
                         ReadRows();
                         takePicked(rowName, fields);
                         WriteRows();
                     });
    }
    // A reference pesticide typed has an estimate only when it names one.
    connect(editor(QStringLiteral("cxVGResultMERMeasure")), &TcxRowEditor::typed, this, [this] {
        ReadRows();
        entry_.ShowPesticideConcentration();
        WriteRows();
    });
    // A rate edit lets the entry react, through RateChanged, before the rows are shown again.
    connect(editor(QStringLiteral("cxVGResultMERRate")), &TcxRowEditor::edited, this, [this] {
        ReadRows();
        entry_.RateChanged();
        WriteRows();
    });
    connect(editor(QStringLiteral("cxVGResultResult")), &TcxRowEditor::edited, this, [this] {
        ReadRows();
        // ReadRows has just set values.verdict from the row, so VerdictChanged gets the verdict
        // the operator chose.
        entry_.VerdictChanged(entry_.values.verdict);
        WriteRows();
    });
}

TcxCustomRow *TFrmCheckResult::row(const QString &name) const
{
    return cxVGResult->row(name);
}

TcxRowEditor *TFrmCheckResult::editor(const QString &rowName, int index) const
{
    // An unknown row name gives a null editor.
    TcxCustomRow *r = row(rowName);
    return r ? r->editor(index) : nullptr;
}

void TFrmCheckResult::ReadRows()
{
    CheckResultValues &v = entry_.values;
    for (const RowBinding &b : TextRows)
        v.*b.field = textOf(editor(QLatin1String(b.row), b.index));
    // The rate has a ceiling of 100.
    if (NumberText::toDoubleOr(v.rate, 0) > 100)
        v.rate = QStringLiteral("100.00");
    v.verdict = textOf(editor(QStringLiteral("cxVGResultResult"))) == QLatin1String("1") ? 1 : 0;
}

void TFrmCheckResult::WriteRows()
{
    const CheckResultValues &v = entry_.values;
    for (const RowBinding &b : TextRows)
        setText(editor(QLatin1String(b.row), b.index), v.*b.field);
    // The verdict goes out as its number, matching the item values 0 and 1.
    editor(QStringLiteral("cxVGResultResult"))->setValue(v.verdict);
}

void TFrmCheckResult::applyLayout()
{
    // The provider name chosen by the entry decides the title, the channel label, whether the rate
    // and the verdict can be edited, and whether the reference pesticide row is shown.
    const auto layout = entry_.ApplyProviderLayout(entry_.ProviderName);
    setWindowTitle(layout.caption);
    lblChannel->setText(layout.channelLabel);
    editor(QStringLiteral("cxVGResultMERRate"))->setReadOnly(!layout.rateEditable);
    editor(QStringLiteral("cxVGResultResult"))->setReadOnly(!layout.verdictEditable);
    row(QStringLiteral("cxVGResultMERMeasure"))->setVisible(layout.measureVisible);
}

void TFrmCheckResult::setTestTimeEditable(bool on)
{
    editor(QStringLiteral("cxVGResultMERTimeDo"), 0)->setReadOnly(!on);
    editor(QStringLiteral("cxVGResultMERTimeDo"), 1)->setReadOnly(!on);
}

void TFrmCheckResult::prepare(int channel, int providerKind, double rate)
{
    entry_.ChannelText = QString::number(channel);
    // The provider kind is set before applyLayout, which reads the resulting ProviderName.
    entry_.SetProviderKind(providerKind);
    applyLayout();
    const QDateTime now = Clock::now();
    entry_.values.testDate = DateText::FormatDate(now.date());
    entry_.values.testTime = now.toString(QStringLiteral("hh:mm:ss"));
    entry_.values.rate = CheckResultRules::RateText(rate);
    entry_.values.threshold = CheckResultRules::RateText(CheckResultRules::ReadPassRateThreshold());
    // Only provider kinds 1 and 2 let the operator change the test date and time.
    setTestTimeEditable(providerKind == 1 || providerKind == 2);
    // Each preparation gets a new GUID for the result.
    entry_.values.guid = MyApp::NewGuidString();
}

void TFrmCheckResult::finishPrepare()
{
    // The verdict is derived from the rate and threshold texts before the rows are written, so a
    // new form opens showing the computed verdict.
    entry_.values.verdict = CheckResultRules::Verdict(entry_.values.rate, entry_.values.threshold);
    entry_.ShowPesticideConcentration();
    WriteRows();
    // Rows of this station's layout that are not shown.
    for (const char *hidden : {"cxVGResultFarmer", "cxVGResultCheckMode", "cxVGResultaprodTracId",
                               "cxVGResultReceivingId"})
        row(QLatin1String(hidden))->setVisible(false);
    // Exit works at once for a quick card, for the provider OTHERS and when editing; in any other
    // case only after a save that did not fail.
    entry_.MayClose = entry_.IsQuickCard || entry_.ProviderName == QLatin1String("OTHERS") || entry_.IsEdit;
    btnExit->setEnabled(entry_.MayClose);
}

void TFrmCheckResult::PrepareNew(int channel, int providerKind, double rate)
{
    prepare(channel, providerKind, rate);
    entry_.IsEdit = false;
    // A VResultID of -1 marks a result that has no stored row yet.
    entry_.VResultID = -1;
    btnPrint->setVisible(true);
    finishPrepare();
}

bool TFrmCheckResult::PrepareEdit(int channel, double rate, int vresultId, int providerKind)
{
    prepare(channel, providerKind, rate);
    entry_.IsEdit = true;
    entry_.VResultID = vresultId;
    btnPrint->setVisible(false);
    btnExit->setText(QStringLiteral("取消(&C)"));
    // The load replaces the values prepare set, and applyLayout then runs again with whatever
    // ProviderName the entry now holds.
    const bool loaded = entry_.LoadForEdit(vresultId);
    applyLayout();
    finishPrepare();
    return loaded;
}

void TFrmCheckResult::PrepareAutoSaved(int channel, const QString &userID, double rate, const QDateTime &checkTime)
{
    // Provider kind 0; the checker's name is looked up by the handed-over user id, and without
    // dmPublic it is left empty.
    prepare(channel, 0, rate);
    entry_.AutoSavedMode = true;
    entry_.AutoSavedUserID = userID;
    entry_.values.checker =
        dmPublic ? dmPublic->Scalar(QStringLiteral("select UserName from T_UserInfo where UserID = ?"), {userID})
                 : QString();
    entry_.values.userID = userID;
    entry_.values.testDate = DateText::FormatDate(checkTime.date());
    entry_.values.testTime = checkTime.toString(QStringLiteral("hh:mm:ss"));
    setTestTimeEditable(false);
    // The result is saved for the handed-over checker whatever the row shows: it is shown, not chosen.
    TcxRowEditor *checker = editor(QStringLiteral("cxVGResultChecker"));
    checker->setReadOnly(true);
    // Disabling the row's tool buttons keeps its picker from opening.
    for (QWidget *button : checker->widget()->findChildren<QToolButton *>())
        button->setEnabled(false);
    btnPrint->setVisible(true);
    finishPrepare();
}

void TFrmCheckResult::PrepareInstrument(int channel, int providerKind, double rate, const QDateTime &checkTime)
{
    // PrepareNew already wrote the current time; the instrument's check time replaces it and the
    // rows are written again.
    PrepareNew(channel, providerKind, rate);
    entry_.values.testDate = DateText::FormatDate(checkTime.date());
    entry_.values.testTime = checkTime.toString(QStringLiteral("hh:mm:ss"));
    WriteRows();
}

bool TFrmCheckResult::ShowCheckResultForm(int channel, bool isEdit, double rate, int vresultId, int providerKind,
                                          int checkModeType, QWidget *owner, int *savedKey)
{
    Q_UNUSED(checkModeType)  // every caller passes 0
    if (savedKey)
        *savedKey = -1;
    TFrmCheckResult form(owner);
    if (isEdit) {
        // A row that cannot be read is not shown with fresh values: saving those would overwrite the stored result.
        if (!form.PrepareEdit(channel, rate, vresultId, providerKind)) {
            MyApp::ShowWarning(QStringLiteral("要修改的检测记录已不存在或无法读取，不能修改！"));
            return false;
        }
    } else {
        form.PrepareNew(channel, providerKind, rate);
    }
    form.execModal();
    if (savedKey)
        *savedKey = form.entry().SavedVResultID;
    // In this code only btnSaveClick disables the save button, after a save that did not fail and
    // left SaveEnabled false; true therefore means the result was saved.
    return !form.btnSave->isEnabled();
}

bool TFrmCheckResult::ShowAutoSavedResult(int channel, const QString &userID, double rate, const QDateTime &checkTime,
                                          QWidget *owner)
{
    TFrmCheckResult form(owner);
    form.PrepareAutoSaved(channel, userID, rate, checkTime);
    form.execModal();
    return !form.btnSave->isEnabled();
}

bool TFrmCheckResult::ShowInstrumentResult(int channel, int providerKind, double rate, const QDateTime &checkTime,
                                           QWidget *owner)
{
    TFrmCheckResult form(owner);
    form.PrepareInstrument(channel, providerKind, rate, checkTime);
    form.execModal();
    return !form.btnSave->isEnabled();
}

void TFrmCheckResult::btnSaveClick()
{
    ReadRows();
    // The editors' own checks come first; when they refuse, nothing is saved and the dialog stays
    // open.
    if (!EditorsHoldTheirForms(this))
        return;
    const auto outcome = entry_.Save();
    if (outcome == TCheckResultEntry::SaveOutcome::Failed) {
        // A failed save puts the focus on the row the entry names, when it names one that exists.
        if (!entry_.focusRow().isEmpty())
            if (TcxRowEditor *e = editor(entry_.focusRow()))
                RefusedField::Focus(e->widget());
        return;
    }
    btnSave->setEnabled(entry_.SaveEnabled);
    // After any save that did not fail, Exit is enabled even where MayClose was false.
    btnExit->setEnabled(true);
    if (outcome == TCheckResultEntry::SaveOutcome::SavedClose) {
        // closing_ makes closeAllowed pass for the close that follows.
        closing_ = true;
        accept();
        return;
    }
    // The rows show whatever the save changed in the values.
    WriteRows();
}

void TFrmCheckResult::btnPrintClick()
{
    ReadRows();
    try {
        // An AppError is shown as an error message; any other exception leaves this function.
        entry_.PrintResult();
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
    }
}

std::optional<DictionaryPick> TFrmCheckResult::pickerOf(const QString &rowName) const
{
    using D = DictionaryKind;
    struct Picker {
        const char *row;
        DictionaryPick pick;
    };
    // Each picker hands back the row's key (or code) and name, the company its address and type too.
    auto keyAndName = [](D kind, const char *key, const char *name, QStringList more = {}) {
        // Example: the company pick returns InspectedCompanyID, CompanyName, ADDRESS and
        // CompanyType, which takePicked stores as companyNo, company, companyAddr and companyType.
        return DictionaryPick{kind, QLatin1String(name), QStringList{QLatin1String(key), QLatin1String(name)} + more};
    };
    static const Picker pickers[] = {
        {"cxVGResultSpecials", keyAndName(D::Specials, "SpecialsID", "Specials")},
        {"cxVGResultHabitat", keyAndName(D::ProducePlace, "ProducePlaceID", "ProducePlace")},
        {"cxVGResultProducer", keyAndName(D::Producer, "ProducerID", "ProducerNames")},
        {"cxVGResultInspectedCompany", keyAndName(D::InspectedCompany, "InspectedCompanyID", "CompanyName",
                                                  {QStringLiteral("ADDRESS"), QStringLiteral("CompanyType")})},
        {"cxVGResultCheckUnit", keyAndName(D::CheckUnit, "CheckUnitID", "CheckUnit")},
        {"cxVGResultChecker", keyAndName(D::UserInfo, "UserID", "UserName")},
        {"cxVGResultMERMeasure", keyAndName(D::PesticideMeasure, "PesticideMeasureNo", "PesticideName")},
    };
    for (const Picker &p : pickers)
        if (rowName == QLatin1String(p.row))
            return p.pick;
    // No picker for any other row, cxVGResultRecheckNo among them.
    return std::nullopt;
}

void TFrmCheckResult::takePicked(const QString &rowName, const QStringList &got)
{
    CheckResultValues &v = entry_.values;
    if (rowName == QLatin1String("cxVGResultSpecials")) {
        v.specialsID = got.value(0);
        v.specials = got.value(1);
    } else if (rowName == QLatin1String("cxVGResultHabitat")) {
        v.habitatID = got.value(0);
        v.habitat = got.value(1);
    } else if (rowName == QLatin1String("cxVGResultProducer")) {
        v.producerCode = got.value(0);
        v.producer = got.value(1);
    } else if (rowName == QLatin1String("cxVGResultInspectedCompany")) {
        v.companyNo = got.value(0);
        v.company = got.value(1);
        v.companyAddr = got.value(2);
        v.companyType = got.value(3);
    } else if (rowName == QLatin1String("cxVGResultCheckUnit")) {
        // The check unit keeps only its name, field 1; its key is not stored.
        v.checkUnit = got.value(1);
    } else if (rowName == QLatin1String("cxVGResultChecker")) {
        v.userID = got.value(0);
        v.checker = got.value(1);
    } else if (rowName == QLatin1String("cxVGResultMERMeasure")) {
        v.measureName = got.value(1);
        // A newly picked pesticide gets its estimate recalculated before the rows are written.
        entry_.ShowPesticideConcentration();
    }
}

void TFrmCheckResult::pick(const QString &rowName, int button)
{
    // Reading first keeps typed edits from being lost when WriteRows runs at the end.
    ReadRows();
    QWidget *anchor = editor(rowName)->widget();
    // The second button of these rows maintains the dictionary.
    const std::pair<const char *, DictionaryKind> maintained[] = {
        {"cxVGResultSpecials", DictionaryKind::Specials},
        {"cxVGResultHabitat", DictionaryKind::ProducePlace},
        {"cxVGResultInspectedCompany", DictionaryKind::InspectedCompany}};
    // Button 1 of the three maintained rows opens the dictionary editor and returns without
    // picking.
    for (const auto &[row, kind] : maintained)
        if (button == 1 && rowName == QLatin1String(row)) {
            TFrmPublicEdit::ShowDictionaryForm(kind, this);
            WriteRows();
            return;
        }
    if (rowName == QLatin1String("cxVGResultRecheckNo")) {
        QString guid;
        // A cancelled chooser leaves the recheck number unchanged.
        if (TfrmCheckDataSel::ChooseRecheck(this, guid, anchor))
            entry_.values.recheckNo = guid;
    } else if (const auto picker = pickerOf(rowName)) {
        QStringList got;
        if (TFrmPublicEdit::ChooseFromDictionary(*picker, this, got, anchor))
            takePicked(rowName, got);
    }
    // The rows are written even when nothing was picked, which shows the values as read.
    WriteRows();
}

bool TFrmCheckResult::closeAllowed()
{
    // True when the entry allows closing or a save has closed the dialog; otherwise the operator
    // is asked to save first.
    if (entry_.MayClose || closing_)
        return true;
    MyApp::ShowWarning(QStringLiteral("请您先保存数据！"));
    return false;
}

void TFrmCheckResult::reject()
{
    // Exit and Escape both come here, so either one is refused until a close is allowed.
    if (closeAllowed())
        QDialog::reject();
}

void TFrmCheckResult::closeEvent(QCloseEvent *event)
{
    // The window's own close button gets the same refusal as Exit.
    if (!closeAllowed()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
