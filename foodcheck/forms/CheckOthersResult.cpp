#include "foodcheck/forms/CheckOthersResult.h"

#include "foodcheck/EntryLists.h"
#include "foodcheck/forms/EntryFormParts.h"
#include "foodcheck/forms/ItemDelegate.h"

#include "foundation/MyApp.h"
#include "foundation/forms/EnvironmentSave.h"
#include "foundation/forms/PublicEdit.h"
#include "foundation/forms/VerticalGrid.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

std::function<void(TFrmCheckOthersResult &)> TFrmCheckOthersResult::beforeExec;
std::function<bool(QWidget *, QWidget *, QString &)> TFrmCheckOthersResult::chooseTemplate;

namespace {

using K = TcxEditorKind;

// How a row's editor shows its column.
enum class OthersShown { Text, Id, Date, CheckDate, CheckTime };

struct OthersBinding {
    const char *row;
    int index;
    const char *column;
    OthersShown shown;
};

const OthersBinding OthersBindings[] = {
    {"cxDBVGResultFoodCheckID", 0, "FoodCheckID", OthersShown::Text},
    {"cxDBVGResultMERFoodKind", 0, "GreatKind", OthersShown::Text},
    {"cxDBVGResultMERFoodKind", 1, "LittleKind", OthersShown::Text},
    {"cxDBVGResultBillNo", 0, "BillNo", OthersShown::Text},
    {"cxDBVGResultMERSample", 0, "SampleName", OthersShown::Text},
    {"cxDBVGResultHabitatName", 0, "HabitatName", OthersShown::Text},
    {"cxDBVGResultTaskSource", 0, "TaskSource", OthersShown::Text},
    {"cxDBVGResultMERTimeDo", 0, "CheckDate", OthersShown::CheckDate},
    {"cxDBVGResultMERTimeDo", 1, "CheckDate", OthersShown::CheckTime},
    {"cxDBVGResultMERSampleNum", 0, "SONGJIANBASENUM", OthersShown::Text},
    {"cxDBVGResultMERSampleNum", 1, "UseUnitID", OthersShown::Id},
    {"cxDBVGResultSampleAdress", 0, "SampleAdress", OthersShown::Text},
    {"cxDBVGResultMERSongJian", 0, "SONGJIANDATE", OthersShown::Date},
    {"cxDBVGResultInspectedCompanyNo", 0, "InspectedCompanyNo", OthersShown::Text},
    {"cxDBVGResultCompany", 0, "Company", OthersShown::Text},
    {"cxDBVGResultMERInspected", 0, "Company", OthersShown::Text},
    {"cxDBVGResultMERInspected", 1, "CompanyProperty", OthersShown::Text},
    {"cxDBVGResultInspectedAddr", 0, "InspectedAddr", OthersShown::Text},
    {"cxDBVGResultFarmer", 0, "farmer", OthersShown::Text},
    {"cxDBVGResultMERProduce", 0, "Producer", OthersShown::Text},
    {"cxDBVGResultMERProduce", 1, "ProduceDate", OthersShown::Date},
    {"cxVGResultaprodTracId", 0, "aprodtracid", OthersShown::Text},
    {"cxDBVGResultBatchNo", 0, "BatchNo", OthersShown::Text},
    {"cxDBVGResultVerdictID", 0, "VerdictID", OthersShown::Id},
    {"cxDBVGResultDealWithResult", 0, "DealWithResult", OthersShown::Text},
    {"cxDBVGResultMERDealNum", 0, "DealWithAmount", OthersShown::Text},
    {"cxDBVGResultMERDealNum", 1, "DealWithUnitID", OthersShown::Id},
    {"cxDBVGResultCheckMode", 0, "checkmode", OthersShown::Text},
    {"cxDBVGResultMERChecker", 0, "CheckUser", OthersShown::Text},
    {"cxDBVGResultMERChecker", 1, "CheckUser", OthersShown::Text},
    {"cxDBVGResultRemark", 0, "Remark", OthersShown::Text},
};

}  // namespace

TFrmCheckOthersResult::TFrmCheckOthersResult(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmCheckOthersResult"));
    setWindowTitle(QStringLiteral("其它速测法检测项目"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("检测信息"), this));
    cxDBVGResult = new TcxVerticalGrid(this);
    cxDBVGResult->setObjectName(QStringLiteral("cxDBVGResult"));
    v->addWidget(cxDBVGResult, 3);
    buildRows();
    v->addWidget(new QLabel(QStringLiteral("检测项目明细"), this));
    buildItems();
    v->addWidget(cxGrid1, 2);
    auto *itemButtons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("增加(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnSelModel = new QPushButton(QStringLiteral("模板(&S)"), this);
    btnSelModel->setObjectName(QStringLiteral("btnSelModel"));
    itemButtons->addWidget(btnAdd);
    itemButtons->addWidget(btnDelete);
    itemButtons->addWidget(btnSelModel);
    itemButtons->addStretch();
    BtnOK = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    itemButtons->addWidget(BtnOK);
    itemButtons->addWidget(BtnCancel);
    v->addLayout(itemButtons);
    for (QPushButton *b : {btnAdd, btnDelete, btnSelModel, BtnOK, BtnCancel})
        b->setAutoDefault(false);
    resize(560, 760);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmCheckOthersResult::pmiAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmCheckOthersResult::pmiDeleteClick);
    connect(btnSelModel, &QPushButton::clicked, this, &TFrmCheckOthersResult::btnSelModelClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmCheckOthersResult::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmCheckOthersResult::BtnCancelClick);
}

TFrmCheckOthersResult::~TFrmCheckOthersResult() = default;

void TFrmCheckOthersResult::buildRows()
{
    TcxVerticalGrid *g = cxDBVGResult;
    auto multi = [g](const char *name, const QString &caption, std::initializer_list<K> kinds,
                     const QStringList &tips = {}) {
        auto *row = g->addMultiEditorRow(QLatin1String(name), caption);
        for (K k : kinds)
            row->addEditor(k);
        for (int i = 0; i < tips.size(); ++i)
            row->editor(i + 1)->widget()->setToolTip(tips[i]);
        return row;
    };
    auto single = [g](const char *name, const QString &caption, K kind) {
        return g->addEditorRow(QLatin1String(name), caption, kind);
    };
    single("cxDBVGResultFoodCheckID", QStringLiteral("食品检测编号"), K::Text)->setVisible(false);
    auto *kinds = multi("cxDBVGResultMERFoodKind", QStringLiteral("样品大类"), {K::PickList, K::PickList},
                        {QStringLiteral("样品小类")});
    kinds->setTag(TEnvironmentSave::RememberTag);
    AddEditorButton(kinds->editor(0), QStringLiteral("食品大类维护"));
    AddEditorButton(kinds->editor(1), QStringLiteral("食品小类维护"));
    single("cxDBVGResultBillNo", QStringLiteral("样品编号"), K::Text);
    single("cxDBVGResultMERSample", QStringLiteral("样品名称"), K::ButtonEdit)->setTag(TEnvironmentSave::RememberTag);
    single("cxDBVGResultHabitatName", QStringLiteral("产地"), K::ButtonEdit);
    single("cxDBVGResultTaskSource", QStringLiteral("商品来源"), K::PickList)->editor()->setItems(
        TCheckOthersEntry::TaskSources());
    multi("cxDBVGResultMERTimeDo", QStringLiteral("检测日期"), {K::Date, K::Time}, {QStringLiteral("时间")});
    auto *amount = multi("cxDBVGResultMERSampleNum", QStringLiteral("抽样基数"), {K::Text, K::ImagePickList},
                         {QStringLiteral("单位")});
    amount->editor(1)->setFixedList(true);
    single("cxDBVGResultSampleAdress", QStringLiteral("抽样地点"), K::Text);
    single("cxDBVGResultMERSongJian", QStringLiteral("送检日期"), K::Date);
    single("cxDBVGResultInspectedCompanyNo", QStringLiteral("被检单位编号"), K::Text);
    single("cxDBVGResultCompany", QStringLiteral("被检单位"), K::ButtonEdit);
    auto *inspected = multi("cxDBVGResultMERInspected", QStringLiteral("被检企业"), {K::ButtonEdit, K::PickList},
                            {QStringLiteral("企业性质")});
    inspected->setTag(TEnvironmentSave::RememberTag);
    single("cxDBVGResultInspectedAddr", QStringLiteral("被检企业地址"), K::Text);
    single("cxDBVGResultFarmer", QStringLiteral("户/档主"), K::ButtonEdit);
    multi("cxDBVGResultMERProduce", QStringLiteral("生产单位"), {K::ButtonEdit, K::Date}, {QStringLiteral("生产日期")});
    single("cxVGResultaprodTracId", QStringLiteral("生产档案编号"), K::Text);
    single("cxDBVGResultBatchNo", QStringLiteral("检测码"), K::Text);
    auto *verdict = single("cxDBVGResultVerdictID", QStringLiteral("检测结论"), K::ImagePickList);
    verdict->editor()->addImageItem(FoodCheck::VerdictPass, QStringLiteral("合格"));
    verdict->editor()->addImageItem(FoodCheck::VerdictFail, QStringLiteral("不合格"));
    verdict->editor()->setFixedList(true);
    single("cxDBVGResultDealWithResult", QStringLiteral("处理结果"), K::PickList)->editor()->setFixedList(true);
    auto *deal = multi("cxDBVGResultMERDealNum", QStringLiteral("处理数量"), {K::Text, K::ImagePickList},
                       {QStringLiteral("单位")});
    deal->editor(1)->setFixedList(true);
    deal->editor(0)->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,8}|(\\d{0,8}\\.\\d?\\d?)")), deal->editor(0)->widget()));
    single("cxDBVGResultCheckMode", QStringLiteral("监测模式"), K::PickList)->editor()->setItems(
        TCheckOthersEntry::CheckModes());
    multi("cxDBVGResultMERChecker", QStringLiteral("检测单位"), {K::Text, K::ButtonEdit}, {QStringLiteral("检测人")});
    single("cxDBVGResultRemark", QStringLiteral("备注"), K::Text);

    for (const OthersBinding &b : OthersBindings) {
        TcxRowEditor *e = editor(QLatin1String(b.row), b.index);
        connect(e, &TcxRowEditor::edited, this, [this, e] { readEditor(e); });
    }
    const QList<QPair<const char *, int>> buttons{
        {"cxDBVGResultMERFoodKind", 0}, {"cxDBVGResultMERFoodKind", 1}, {"cxDBVGResultMERSample", 0},
        {"cxDBVGResultHabitatName", 0}, {"cxDBVGResultMERInspected", 0}, {"cxDBVGResultMERProduce", 0},
        {"cxDBVGResultMERChecker", 1}};
    for (const auto &[name, index] : buttons) {
        const QString rowName = QLatin1String(name);
        const int editorIndex = index;
        connect(editor(rowName, editorIndex), &TcxRowEditor::buttonClicked, this,
                [this, rowName, editorIndex](int button) { rowButtonClick(rowName, editorIndex, button); });
    }
}

void TFrmCheckOthersResult::buildItems()
{
    model_ = new TCheckOthersItemModel(entry_, this);
    cxGrid1 = new QTableView(this);
    const auto grid = EntryFormParts::SetUpItemGrid(this, cxGrid1, model_, &entry_.currentItem);
    pmOperate = grid.menu;
    pmiAdd = grid.add;
    pmiDelete = grid.remove;
    cxGrid1->setItemDelegate(new TFoodCheckItemDelegate(
        this, entry_, {{QStringLiteral("CheckProject"), 2}, {QStringLiteral("CheckStandard"), 1}},
        [this](const QString &column, int button) {
            if (column == QLatin1String("CheckProject"))
                cxGridDBDetailsCheckProjectPropertiesButtonClick(button);
            else
                cxGridDBDetailsCheckStandardPropertiesButtonClick();
        }));
    cxGrid1->installEventFilter(this);
    connect(pmiAdd, &QAction::triggered, this, &TFrmCheckOthersResult::pmiAddClick);
    connect(pmiDelete, &QAction::triggered, this, &TFrmCheckOthersResult::pmiDeleteClick);
    // An item change may turn the record's verdict.
    connect(model_, &TCheckOthersItemModel::recordChanged, this, [this] { WriteRows(); });
}

TcxCustomRow *TFrmCheckOthersResult::row(const QString &name) const
{
    return cxDBVGResult->row(name);
}

TcxRowEditor *TFrmCheckOthersResult::editor(const QString &rowName, int index) const
{
    TcxCustomRow *r = row(rowName);
    return r ? r->editor(index) : nullptr;
}

void TFrmCheckOthersResult::fillLists()
{
    QStringList greatKinds;
    for (const TStringsAssistant &item : entry_.greatKinds)
        greatKinds << item.Name;
    editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0)->setItems(greatKinds);
    editor(QStringLiteral("cxDBVGResultMERInspected"), 1)->setItems(entry_.companyTypes);
    editor(QStringLiteral("cxDBVGResultDealWithResult"))->setItems(entry_.disposeResults);
    fillKindLists();
}

// The lists that follow the great kind.
void TFrmCheckOthersResult::fillKindLists()
{
    editor(QStringLiteral("cxDBVGResultMERFoodKind"), 1)->setItems(entry_.littleKinds);
    for (const char *name : {"cxDBVGResultMERSampleNum", "cxDBVGResultMERDealNum"}) {
        TcxRowEditor *units = editor(QLatin1String(name), 1);
        units->clearImageItems();
        for (const auto &unit : entry_.units)
            units->addImageItem(unit.second, unit.first);
    }
}

void TFrmCheckOthersResult::WriteRows()
{
    writeRows(nullptr);
}

void TFrmCheckOthersResult::writeRows(const TcxRowEditor *except)
{
    for (const OthersBinding &b : OthersBindings) {
        if (editor(QLatin1String(b.row), b.index) == except)
            continue;
        const QString stored = entry_.text(QLatin1String(b.column));
        QString text;
        switch (b.shown) {
        case OthersShown::Text:
        case OthersShown::Id:
            text = stored;
            break;
        case OthersShown::Date:
            text = EntryFormParts::DateTimeParts(stored).first;
            break;
        case OthersShown::CheckDate:
            text = EntryFormParts::DateTimeParts(stored).first;
            break;
        case OthersShown::CheckTime:
            text = EntryFormParts::DateTimeParts(stored).second;
            break;
        }
        editor(QLatin1String(b.row), b.index)->setDisplayText(text);
    }
}

void TFrmCheckOthersResult::readEditor(TcxRowEditor *e)
{
    for (const OthersBinding &b : OthersBindings) {
        if (editor(QLatin1String(b.row), b.index) != e)
            continue;
        const QString column = QLatin1String(b.column);
        switch (b.shown) {
        case OthersShown::Text: {
            const QString text = e->displayText();
            if (column == QLatin1String("GreatKind")) {
                entry_.GreatKindChanged(text);
                fillKindLists();
                model_->reload();
            } else if (column == QLatin1String("LittleKind")) {
                entry_.LittleKindChanged(text);
                model_->reload();
            } else {
                entry_.setText(column, text);
            }
            break;
        }
        case OthersShown::Id:
            entry_.setText(column, e->value().toString());
            break;
        case OthersShown::Date:
            entry_.setText(column, EntryFormParts::TypedDate(e->displayText()));
            break;
        case OthersShown::CheckDate:
        case OthersShown::CheckTime: {
            const QString date = editor(QLatin1String(b.row), 0)->displayText().trimmed();
            const QString time = editor(QLatin1String(b.row), 1)->displayText().trimmed();
            // No date is no check time, whatever the time editor holds.
            entry_.setText(column, date.isEmpty() ? QString() : (EntryFormParts::TypedDate(date) + QLatin1Char(' ') + time).trimmed());
            break;
        }
        }
        break;
    }
    // Rows sharing the column follow; the edited one keeps what is typed and its cursor.
    writeRows(e);
}

void TFrmCheckOthersResult::readKeptRows()
{
    for (TcxCustomRow *r : cxDBVGResult->rows()) {
        if (r->tag() != TEnvironmentSave::RememberTag)
            continue;
        for (int i = 0; i < r->editorCount(); ++i)
            for (const OthersBinding &b : OthersBindings)
                if (QLatin1String(b.row) == r->objectName() && b.index == i)
                    entry_.setText(QLatin1String(b.column), r->editor(i)->displayText());
    }
}

bool TFrmCheckOthersResult::FormShow()
{
    entry_.Show();
    row(QStringLiteral("cxDBVGResultMERInspected"))->setVisible(true);
    for (const char *hidden : {"cxDBVGResultCompany", "cxDBVGResultFarmer", "cxDBVGResultCheckMode",
                               "cxDBVGResultTaskSource"})
        row(QLatin1String(hidden))->setVisible(false);
    fillLists();
    if (entry_.IsEdit) {
        if (!entry_.OpenRecord())
            return false;
        if (entry_.InstrumentLocked) {
            for (QPushButton *b : {btnAdd, btnSelModel, btnDelete})
                b->setVisible(false);
            editor(QStringLiteral("cxDBVGResultMERTimeDo"), 0)->setReadOnly(true);
            editor(QStringLiteral("cxDBVGResultMERTimeDo"), 1)->setReadOnly(true);
        }
    } else {
        entry_.NewRecord();
        WriteRows();
        TEnvironmentSave::LoadFormEnvironmentOverDefaults(this);
        readKeptRows();
        entry_.FinishNewRecord();
    }
    editor(QStringLiteral("cxDBVGResultVerdictID"))->setReadOnly(!entry_.ResultEditable);
    fillLists();
    WriteRows();
    showItems();
    return true;
}

void TFrmCheckOthersResult::showItems()
{
    model_->reload();
    if (entry_.currentItem >= 0)
        cxGrid1->setCurrentIndex(model_->index(entry_.currentItem, TCheckOthersItemModel::column(
                                                                       QStringLiteral("CheckProject"))));
}

void TFrmCheckOthersResult::focusRow(const QString &rowName)
{
    if (TcxRowEditor *e = editor(rowName))
        e->widget()->setFocus();
}

bool TFrmCheckOthersResult::ShowCheckOthersResultForm(QWidget *owner, bool isEdit, const QString &foodCheckID,
                                                      bool resultEditable)
{
    TFrmCheckOthersResult form(owner);
    form.entry_.IsEdit = isEdit;
    form.entry_.RecordID = foodCheckID;
    form.entry_.ResultEditable = resultEditable;
    if (!form.FormShow())
        return false;
    if (beforeExec)
        beforeExec(form);
    return form.exec() == QDialog::Accepted;
}

bool TFrmCheckOthersResult::ShowCheckOthersResultFormPrefilled(QWidget *owner, const QString &sampleName,
                                                               const QString &checkDate, const QString &billNo,
                                                               const QString &checkProject, const QString &resultValue,
                                                               const QString &unit, const QString &standardValue,
                                                               const QString &verdictText)
{
    TFrmCheckOthersResult form(owner);
    form.entry_.IsEdit = false;
    form.entry_.RecordID.clear();
    form.entry_.Prefilled = true;
    form.entry_.Reading = {sampleName, checkDate, billNo, checkProject, resultValue, unit, standardValue, verdictText};
    if (!form.FormShow())
        return false;
    if (beforeExec)
        beforeExec(form);
    return form.exec() == QDialog::Accepted;
}

void TFrmCheckOthersResult::BtnOKClick()
{
    const auto outcome = entry_.Save();
    if (outcome != TCheckOthersEntry::SaveOutcome::Refused)
        TEnvironmentSave::SaveFormEnvironment(this);
    if (outcome == TCheckOthersEntry::SaveOutcome::Saved) {
        accept();
        return;
    }
    WriteRows();
    showItems();
    if (!entry_.focusRow().isEmpty())
        focusRow(entry_.focusRow());
}

void TFrmCheckOthersResult::BtnCancelClick()
{
    // Nothing was written: the record and its items only reach the database when saved.
    reject();
}

void TFrmCheckOthersResult::pmiAddClick()
{
    const int added = entry_.AppendItem();
    showItems();
    if (added >= 0)
        cxGrid1->setFocus(Qt::OtherFocusReason);
}

void TFrmCheckOthersResult::pmiDeleteClick()
{
    if (entry_.items.isEmpty())
        return;
    entry_.DeleteCurrentItem();
    showItems();
}

void TFrmCheckOthersResult::btnSelModelClick()
{
    if (entry_.currentItem >= 0 && !entry_.PostItem(entry_.currentItem))
        return;
    QString modelId;
    if (!chooseTemplate || !chooseTemplate(this, btnSelModel, modelId))
        return;
    const bool keep = MyApp::AskYesNo(QStringLiteral("保留现有项目"));
    entry_.AppendTemplateItems(modelId, keep);
    showItems();
    WriteRows();
}

void TFrmCheckOthersResult::cxGrid1Enter()
{
    if (!entry_.EnterItems()) {
        focusRow(entry_.focusRow());
        return;
    }
    WriteRows();
}

bool TFrmCheckOthersResult::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1 && event->type() == QEvent::FocusIn) {
        // Only the user's way into the grid: focus that the program moves does not check the record.
        if (EntryFormParts::UserFocus(event))
            QTimer::singleShot(0, this, [this] { cxGrid1Enter(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCheckOthersResult::rowButtonClick(const QString &rowName, int editorIndex, int button)
{
    Q_UNUSED(button)
    QWidget *anchor = editor(rowName, editorIndex)->widget();
    QStringList got;
    auto choose = [&](DictionaryKind kind, const QString &nameField, const QString &filter = {},
                      const QVariantList &params = {}) {
        return TFrmPublicEdit::ChooseFromDictionary(kind, this, nameField, {nameField}, got, anchor, filter, false,
                                                    params);
    };
    if (rowName == QLatin1String("cxDBVGResultMERFoodKind")) {
        TFrmPublicEdit::ShowDictionaryForm(editorIndex == 0 ? DictionaryKind::GreatKind : DictionaryKind::LittleKind,
                                           this);
        entry_.greatKinds = EntryLists::GreatKinds();
        entry_.FillLittleKinds();
        fillLists();
        WriteRows();
        return;
    }
    if (rowName == QLatin1String("cxDBVGResultMERSample")) {
        const QString littleKindID = EntryLists::LittleKindID(entry_.text(QStringLiteral("LittleKind")));
        if (choose(DictionaryKind::Specials, QStringLiteral("Specials"), QStringLiteral("LittleKindID = ?"),
                   {littleKindID}))
            entry_.setText(QStringLiteral("SampleName"), got.value(0));
    } else if (rowName == QLatin1String("cxDBVGResultHabitatName")) {
        if (choose(DictionaryKind::ProducePlace, QStringLiteral("ProducePlace")))
            entry_.setText(QStringLiteral("HabitatName"), got.value(0));
    } else if (rowName == QLatin1String("cxDBVGResultMERInspected")) {
        if (choose(DictionaryKind::InspectedCompany, QStringLiteral("CompanyName")))
            entry_.setText(QStringLiteral("Company"), got.value(0));
    } else if (rowName == QLatin1String("cxDBVGResultMERProduce")) {
        if (choose(DictionaryKind::Producer, QStringLiteral("ProducerNames")))
            entry_.setText(QStringLiteral("Producer"), got.value(0));
    } else if (rowName == QLatin1String("cxDBVGResultMERChecker")) {
        if (choose(DictionaryKind::UserInfo, QStringLiteral("UserName")))
            entry_.setText(QStringLiteral("CheckUser"), got.value(0));
    }
    WriteRows();
}

void TFrmCheckOthersResult::cxGridDBDetailsCheckProjectPropertiesButtonClick(int button)
{
    if (button == 1) {
        TFrmPublicEdit::ShowDictionaryForm(DictionaryKind::CheckProject, this);
        return;
    }
    const int current = entry_.currentItem;
    if (current < 0 || current >= entry_.items.size())
        return;
    QStringList got;
    const QStringList fields{QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                             QStringLiteral("StandardValue"), QStringLiteral("Unit")};
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                              fields, got, cxGrid1))
        return;
    for (int i = 0; i < fields.size(); ++i)
        entry_.SetItemText(current, fields[i], got.value(i));
    showItems();
    WriteRows();
}

void TFrmCheckOthersResult::cxGridDBDetailsCheckStandardPropertiesButtonClick()
{
    const int current = entry_.currentItem;
    if (current < 0 || current >= entry_.items.size())
        return;
    const QString project = entry_.itemText(current, QStringLiteral("CheckProject")).trimmed();
    if (project.isEmpty())
        return;
    QStringList got;
    const QStringList fields{QStringLiteral("CheckStandard"), QStringLiteral("StandardValue")};
    if (!TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                              fields, got, cxGrid1, QStringLiteral("CheckProject like ?"), false,
                                              {project}))
        return;
    for (int i = 0; i < fields.size(); ++i)
        entry_.SetItemText(current, fields[i], got.value(i));
    showItems();
    WriteRows();
}
