/*
 * Builds the entrustment dialog. Three vertical grids edit one row of entry_'s entrustment data
 * set, and two data-set grids below hold its samples and its check items, each with its own add,
 * delete and save buttons. TCheckProxyEntry opens, saves, deletes and prints. The form adds editor
 * length limits, the species and project pickers, the tab order, and a check that the editors hold
 * their forms before every posting of the entrustment. The pick lists are reread on every show.
 * Closing saves all pending edits and keeps the dialog open when that fails.
 */
#include "foodcheck/forms/CheckProxy.h"

#include "foodcheck/EntryLists.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/dictionaries/forms/CheckModelDicts.h"
#include "foundation/widgets/DataSetGrid.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/WindowKeys.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Empty unless assigned; ShowCheckProxyForm calls it after Open and before exec.
std::function<void(TFrmCheckProxy &)> TFrmCheckProxy::beforeExec;

namespace {
using ProxyEditor = TcxEditorKind;
// The table whose column widths limit the entrustment's text editors.
const QString ProxyFormTable = QStringLiteral("T_CheckProxy");

// A row of an entrustment field; text editors hold at most the column's width in characters.
TcxRowEditor *addProxyRow(TcxVerticalGrid *grid, const QString &row, const QString &caption, ProxyEditor kind,
                          const QString &field)
{
    TcxRowEditor *e = grid->addDBEditorRow(row, caption, kind, field)->editor();
    // The limit is set only on editors that have a line edit and a column of positive width; a
    // width of 0 or less leaves the editor unlimited.
    if (QLineEdit *line = e->lineEdit(); line && CheckProxyRules::ColumnWidth(ProxyFormTable, field) > 0)
        line->setMaxLength(CheckProxyRules::ColumnWidth(ProxyFormTable, field));
    return e;
}

TcxRowEditor *addProxyEditor(TcxCustomRow *row, ProxyEditor kind, const QString &field)
{
    // The same limit rule as addProxyRow, for one editor of a multi-editor row.
    TcxRowEditor *e = row->addEditor(kind, field);
    if (QLineEdit *line = e->lineEdit(); line && CheckProxyRules::ColumnWidth(ProxyFormTable, field) > 0)
        line->setMaxLength(CheckProxyRules::ColumnWidth(ProxyFormTable, field));
    return e;
}

// The species picker of a sample's name.
const DictionaryPick SamplePicker{DictionaryKind::Specials, QStringLiteral("Specials"), {QStringLiteral("Specials")}};

QPushButton *proxyButton(QWidget *parent, QHBoxLayout *layout, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so the button does not become the dialog's default when focused, and Enter
    // in an editor does not click it.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// The editors of a detail grid: each text column limited to its width.
TButtonCellDelegate *proxyCellEditors(QTableView *grid, const QString &table, const QStringList &fields)
{
    // One delegate per grid. Each listed field gets its table's column width as its maximum
    // length; the callers add the cell buttons.
    auto *editors = new TButtonCellDelegate(grid);
    for (const QString &field : fields)
        editors->setMaxLength(field, CheckProxyRules::ColumnWidth(table, field));
    grid->setItemDelegate(editors);
    return editors;
}
}  // namespace

TFrmCheckProxy::TFrmCheckProxy(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmCheckProxy"));
    setWindowTitle(QStringLiteral("检验业务委托书"));
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("委托书编号"), this));
    edtProxyNo = new QLineEdit(this);
    edtProxyNo->setObjectName(QStringLiteral("edtProxyNo"));
    // Filled from the data set by showProxyNo; nothing is typed here.
    edtProxyNo->setReadOnly(true);
    edtProxyNo->setFocusPolicy(Qt::ClickFocus);  // nothing to type: Tab passes it by
    top->addWidget(edtProxyNo);
    top->addStretch();
    v->addLayout(top);
    auto *client = new QHBoxLayout;
    cxvgProxy1 = new TcxVerticalGrid(this);
    cxvgProxy1->setObjectName(QStringLiteral("cxvgProxy1"));
    cxvgProxy2 = new TcxVerticalGrid(this);
    cxvgProxy2->setObjectName(QStringLiteral("cxvgProxy2"));
    client->addWidget(cxvgProxy1);
    client->addWidget(cxvgProxy2);
    v->addLayout(client, 2);
    cxvgMain = new TcxVerticalGrid(this);
    cxvgMain->setObjectName(QStringLiteral("cxvgMain"));
    v->addWidget(cxvgMain, 5);
    buildRows();
    buildGrids();

    auto *samples = new QGroupBox(QStringLiteral("样品信息"), this);
    auto *sv = new QVBoxLayout(samples);
    sv->addWidget(cxGridSample);
    auto *sb = new QHBoxLayout;
    btnAddSample = proxyButton(samples, sb, "btnAddSample", QStringLiteral("增加"));
    btnDelSample = proxyButton(samples, sb, "btnDelSample", QStringLiteral("删除"));
    btnSaveSample = proxyButton(samples, sb, "btnSaveSample", QStringLiteral("保存"));
    sb->addStretch();
    sv->addLayout(sb);
    auto *items = new QGroupBox(QStringLiteral("检测项目"), this);
    auto *iv = new QVBoxLayout(items);
    iv->addWidget(cxGridProject);
    auto *ib = new QHBoxLayout;
    btnAddItem = proxyButton(items, ib, "btnAddItem", QStringLiteral("增加"));
    btnDelItem = proxyButton(items, ib, "btnDelItem", QStringLiteral("删除"));
    btnSelModel = proxyButton(items, ib, "btnSelModel", QStringLiteral("选择模板"));
    btnSaveProject = proxyButton(items, ib, "btnSaveProject", QStringLiteral("保存"));
    ib->addStretch();
    iv->addLayout(ib);
    auto *details = new QHBoxLayout;
    details->addWidget(samples);
    details->addWidget(items);
    v->addLayout(details, 3);

    auto *bottom = new QHBoxLayout;
    btnNew1 = proxyButton(this, bottom, "btnNew1", QStringLiteral("新增委托"));
    btnNew2 = proxyButton(this, bottom, "btnNew2", QStringLiteral("新增监督"));
    btnSave = proxyButton(this, bottom, "btnSave", QStringLiteral("保存"));
    btnDelete = proxyButton(this, bottom, "btnDelete", QStringLiteral("删除"));
    btnWord = proxyButton(this, bottom, "btnWord", QStringLiteral("委托书"));
    btnNoticeBill = proxyButton(this, bottom, "btnNoticeBill", QStringLiteral("任务通知单"));
    bottom->addStretch();
    btnClose = proxyButton(this, bottom, "btnClose", QStringLiteral("关闭"));
    v->addLayout(bottom);
    resize(900, 860);
    // Each detail grid is followed by its own buttons, the samples' block before the items' beside it.
    for (TcxVerticalGrid *grid : {cxvgProxy1, cxvgProxy2, cxvgMain})
        grid->orderTabs();
    WindowKeys::ChainTabs({cxvgMain->tabStops().last(), cxGridSample, btnAddSample, btnDelSample, btnSaveSample,
                           cxGridProject, btnAddItem, btnDelItem, btnSelModel, btnSaveProject, btnNew1});

    // A sample or item the entry adds is opened at once in its name or project cell; when
    // AddSample or AddItem returns false nothing is edited.
    connect(btnAddSample, &QPushButton::clicked, this, [this] {
        if (entry_.AddSample())
            EditDataSetCell(cxGridSample, &entry_.qrySampleInfo, QStringLiteral("SampleName"));
    });
    connect(btnDelSample, &QPushButton::clicked, this, [this] { entry_.DeleteSample(); });
    connect(btnSaveSample, &QPushButton::clicked, this, [this] { entry_.SaveSample(); });
    connect(btnAddItem, &QPushButton::clicked, this, [this] {
        if (entry_.AddItem())
            EditDataSetCell(cxGridProject, &entry_.qryProxyDetails, QStringLiteral("CheckProject"));
    });
    connect(btnDelItem, &QPushButton::clicked, this, [this] { entry_.DeleteItem(); });
    connect(btnSaveProject, &QPushButton::clicked, this, [this] { entry_.SaveItem(); });
    connect(btnSelModel, &QPushButton::clicked, this, &TFrmCheckProxy::btnSelModelClick);
    // The two new-entrustment buttons differ only in the letter passed to NewProxy: A for 新增委托, B
    // for 新增监督.
    connect(btnNew1, &QPushButton::clicked, this, [this] { entry_.NewProxy(QStringLiteral("A")); });
    connect(btnNew2, &QPushButton::clicked, this, [this] { entry_.NewProxy(QStringLiteral("B")); });
    connect(btnSave, &QPushButton::clicked, this, [this] { entry_.Save(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { entry_.Delete(); });
    // Both documents go through print, so an AppError becomes a message instead of ending the
    // click handler.
    connect(btnWord, &QPushButton::clicked, this, [this] { print([this] { return entry_.PrintDocument(); }); });
    connect(btnNoticeBill, &QPushButton::clicked, this, [this] { print([this] { return entry_.PrintNotice(); }); });
    // Closing a QDialog ends in reject, so 关闭 saves pending edits like Esc, or keeps the dialog
    // open.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::BindSave(btnSave);
    // After a sample or item is refused the keys are in the cell its message names, once the message is gone.
    connect(&entry_, &TCheckProxyEntry::refused, this, [this](TDataSet *dataSet, const QString &field) {
        // The sample data set maps to the sample grid; any other refused data set maps to the item
        // grid.
        QTableView *grid = dataSet == &entry_.qrySampleInfo ? cxGridSample : cxGridProject;
        QMetaObject::invokeMethod(
            this, [grid, dataSet, field] { EditDataSetCell(grid, dataSet, field); }, Qt::QueuedConnection);
    });

    TDataSet &proxy = entry_.qryCheckProxy;
    // Every way the entrustment is saved (保存, Ctrl+S, a new one, a document, Esc, 关闭) posts it: a number field
    // holding a text that is none is named first, with the keys in it, and nothing is saved.
    proxy.beforePost = [this, rules = proxy.beforePost](TDataSet &ds) {
        // The form check runs first. The data set's earlier rules, captured as they stood when
        // this assignment ran, run only after it passes, and an empty earlier rule counts as
        // passed.
        return EditorsHoldTheirForms(this) && (!rules || rules(ds));
    };
    // All three grids edit the same entrustment row.
    for (TcxVerticalGrid *grid : {cxvgProxy1, cxvgProxy2, cxvgMain})
        grid->setDataSet(&proxy);
    // The number label follows the data set on a row change, a reset and any data change, so a new
    // or reloaded entrustment shows its number at once.
    connect(&proxy, &TDataSet::currentRowChanged, this, &TFrmCheckProxy::showProxyNo);
    connect(&proxy, &TDataSet::modelReset, this, &TFrmCheckProxy::showProxyNo);
    connect(&proxy, &TDataSet::dataChanged, this, &TFrmCheckProxy::showProxyNo);
}

TFrmCheckProxy::~TFrmCheckProxy()
{
    // The grids are child widgets deleted only after this body, so they are detached from the
    // entrustment data set here first.
    for (TcxVerticalGrid *grid : {cxvgProxy1, cxvgProxy2, cxvgMain})
        grid->setDataSet(nullptr);
}

void TFrmCheckProxy::buildRows()
{
    // The single rows, each named after its grid and field.
    struct Row {
        TcxVerticalGrid *grid;
        const char *caption;
        ProxyEditor kind;
        const char *field;
        QStringList items;
    };
    TcxVerticalGrid *p1 = cxvgProxy1, *p2 = cxvgProxy2, *m = cxvgMain;
    // The array order is the on-screen order: five rows in each of the two upper grids, then the
    // main grid's rows.
    const Row head[] = {
        {p1, "委托单位", ProxyEditor::PickList, "ProxyCompany", {}},
        {p1, "委托单位地址", ProxyEditor::Text, "ProxyAddr", {}},
        {p1, "联系人", ProxyEditor::Text, "ProxyLinkman", {}},
        {p1, "受检单位", ProxyEditor::Text, "Company", {}},
        {p1, "生产单位", ProxyEditor::PickList, "Producer", {}},
        {p2, "电话", ProxyEditor::Text, "ProxyTel", {}},
        {p2, "传真", ProxyEditor::Text, "ProxyFax", {}},
        {p2, "邮编", ProxyEditor::Text, "ProxyZip", {}},
        {p2, "受检单位地址", ProxyEditor::Text, "CompanyAddr", {}},
        {p2, "生产单位地址", ProxyEditor::Text, "ProducerAddr", {}},
        {m, "样品状态", ProxyEditor::PickList, "SampleState", {}},
        {m, "保质期", ProxyEditor::Text, "ValidPeriod", {}},
        {m, "样品包装", ProxyEditor::PickList, "SamplePackage",
         {QStringLiteral("塑料袋"), QStringLiteral("塑料瓶"), QStringLiteral("玻璃瓶"), QStringLiteral("其他")}},
    };
    auto add = [](const Row &r) {
        // A row's name is its grid's object name followed by the field. For example, cxvgProxy1
        // with ProxyCompany gives cxvgProxy1ProxyCompany, the name that editor() and FormShow look
        // up.
        const QString field = QLatin1String(r.field);
        TcxRowEditor *e =
            addProxyRow(r.grid, r.grid->objectName() + field, QString::fromUtf8(r.caption), r.kind, field);
        // Only fixed choices are given here. The client, producer, sample-state, result-standard
        // and check-unit lists stay empty until FormShow fills them from ReadLists.
        if (!r.items.isEmpty())
            e->setItems(r.items);
        return e;
    };
    for (const Row &r : head)
        add(r);
    // The specification row carries Spec, Mark and Level, and the production row carries the date
    // and batch number. These row names are written out rather than built from a field.
    auto *spec = m->addDBMultiEditorRow(QStringLiteral("cxvgMainSpec"), QStringLiteral("规格"));
    addProxyEditor(spec, ProxyEditor::Text, QStringLiteral("Spec"));
    addProxyEditor(spec, ProxyEditor::Text, QStringLiteral("Mark"))->widget()->setToolTip(QStringLiteral("商标"));
    addProxyEditor(spec, ProxyEditor::Text, QStringLiteral("Level"))->widget()->setToolTip(QStringLiteral("等级"));
    auto *produced = m->addDBMultiEditorRow(QStringLiteral("cxvgMainProduceDate"), QStringLiteral("生产日期"));
    addProxyEditor(produced, ProxyEditor::Date, QStringLiteral("ProduceDate"));
    addProxyEditor(produced, ProxyEditor::Text, QStringLiteral("BatchNo"))->widget()->setToolTip(QStringLiteral("批号"));
    const Row rest[] = {
        {m, "保存的特殊要求", ProxyEditor::Text, "SampleStore", {}},
        {m, "样品处置", ProxyEditor::PickList, "SampleDeal", {QStringLiteral("全部取回"), QStringLiteral("委托检验单位处理")}},
        {m, "接样人", ProxyEditor::Text, "Getter", {}},
        {m, "接样日期", ProxyEditor::Date, "GetDate", {}},
        {m, "检验性质", ProxyEditor::Text, "CheckType", {}},
        {m, "检测依据", ProxyEditor::PickList, "CheckStandard",
         {QStringLiteral("客户指定检测依据的标准或其他方法"), QStringLiteral("由本所选定合适标准"),
          QStringLiteral("同意用本所确定的非标准方法")}},
        {m, "分包项目", ProxyEditor::Text, "GiveProject", {}},
        {m, "分包意见", ProxyEditor::Text, "GiveAdvice", {}},
        {m, "检验结论", ProxyEditor::PickList, "Result", {QStringLiteral("提供实测值不下结论"), QStringLiteral("提供实测值下结论")}},
        {m, "判定依据", ProxyEditor::PickList, "ResultStandard", {}},
        {m, "交付方式", ProxyEditor::PickList, "PayWay",
         {QStringLiteral("自取"), QStringLiteral("代邮"), QStringLiteral("传真"), QStringLiteral("其他")}},
        {m, "交付日期", ProxyEditor::Date, "PayDate", {}},
        {m, "是否留样", ProxyEditor::CheckBox, "IsKeepSample", {}},
        {m, "加急", ProxyEditor::CheckBox, "IsQuick", {}},
        {m, "报告份数", ProxyEditor::Number, "ReportNum", {}},
        {m, "检测费用", ProxyEditor::Text, "CheckFee", {}},
        {m, "约定事项", ProxyEditor::Text, "Descript", {}},
        {m, "检测单位", ProxyEditor::PickList, "CheckUnit", {}},
    };
    for (const Row &r : rest)
        add(r);
    // 检验性质 is shown but cannot be typed here.
    editor(QStringLiteral("cxvgMainCheckType"))->setReadOnly(true);
    // The copies and the fee keep what is typed; the entrustment is not saved while either holds a text that is no
    // number of its form (see the constructor).
    TcxRowEditor *copies = editor(QStringLiteral("cxvgMainReportNum"));
    // The length limit and the pattern agree on four digits: 12 fits, and a fifth digit cannot be
    // typed.
    copies->lineEdit()->setMaxLength(4);
    copies->setForm(copies->caption(), QStringLiteral("\\d{1,4}"));
    TcxRowEditor *fee = editor(QStringLiteral("cxvgMainCheckFee"));
    // The fee's form is given only its caption. When editing finishes, the text as typed goes to
    // SetCheckFee.
    fee->setForm(fee->caption());
    connect(fee->lineEdit(), &QLineEdit::editingFinished, this,
            [this, fee] { entry_.SetCheckFee(fee->lineEdit()->text()); });

    // A client chosen from the list, or typed as the list names him, brings the particulars of his former
    // entrustments.
    TcxRowEditor *client = editor(QStringLiteral("cxvgProxy1ProxyCompany"));
    auto *company = qobject_cast<QComboBox *>(client->widget());
    // Choosing from the drop-down passes the chosen item's text.
    connect(company, &QComboBox::activated, this, [this, company] { entry_.ClientChosen(company->currentText()); });
    connect(client, &TcxRowEditor::typed, this, [this, company] {
        // A typed client counts only when it matches a listed item once surrounding spaces are
        // trimmed, ignoring letter case (MatchFixedString). The list's own spelling is then
        // passed: typing " abc " with ABC listed passes ABC.
        if (const int listed = company->findText(company->currentText().trimmed(), Qt::MatchFixedString); listed >= 0)
            entry_.ClientChosen(company->itemText(listed));
    });
}

void TFrmCheckProxy::buildGrids()
{
    cxGridSample = new TcxGridView(this);
    cxGridSample->setObjectName(QStringLiteral("cxGridSample"));
    TDataSet &samples = entry_.qrySampleInfo;
    samples.setFieldLabel(QStringLiteral("SampleName"), QStringLiteral("样品名称"));
    samples.setFieldLabel(QStringLiteral("SampleNo"), QStringLiteral("样品编号"));
    samples.setFieldLabel(QStringLiteral("SampleNum"), QStringLiteral("样品数量"));
    BindDataSetGrid(cxGridSample, &samples);
    // The key columns stay in the data set but are not shown.
    HideDataSetColumns(cxGridSample, &samples, {QStringLiteral("AutoID"), QStringLiteral("CheckProxyID")});
    // T_CheckProxySample widths limit the three visible columns, and SampleName gets one button,
    // the species picker.
    sampleEditors_ = proxyCellEditors(cxGridSample, QStringLiteral("T_CheckProxySample"),
                                      {QStringLiteral("SampleName"), QStringLiteral("SampleNo"),
                                       QStringLiteral("SampleNum")});
    sampleEditors_->setButtons(QStringLiteral("SampleName"), 1);
    connect(sampleEditors_, &TButtonCellDelegate::buttonClicked, this, [this](int row, const QString &, int) {
        // The clicked row is made current first, so the picker's result is taken for that row;
        // nothing happens when that fails.
        if (entry_.qrySampleInfo.setCurrentRow(row))
            SampleNameButtonClick();
    });
    // A species typed by its name or pinyin initials is taken as its picker takes it.
    connect(sampleEditors_, &TButtonCellDelegate::typed, this, [this](int row, const QString &field) {
        if (field != QLatin1String("samplename") || !entry_.qrySampleInfo.setCurrentRow(row))
            return;
        // RowNamed uses the same picker definition as the button, and the found row's first value
        // is passed to TakeSpecies, just as SampleNameButtonClick does with its choice.
        if (const auto species =
                TDictionary::RowNamed(SamplePicker, entry_.qrySampleInfo.fieldText(QStringLiteral("SampleName"))))
            entry_.TakeSpecies(species->value(0));
    });

    cxGridProject = new TcxGridView(this);
    cxGridProject->setObjectName(QStringLiteral("cxGridProject"));
    TDataSet &items = entry_.qryProxyDetails;
    items.setFieldLabel(QStringLiteral("CheckProject"), QStringLiteral("检测项目"));
    items.setFieldLabel(QStringLiteral("CheckStandard"), QStringLiteral("检测标准"));
    items.setFieldLabel(QStringLiteral("StandardValue"), QStringLiteral("标准值"));
    items.setFieldLabel(QStringLiteral("Unit"), QStringLiteral("单位"));
    BindDataSetGrid(cxGridProject, &items);
    HideDataSetColumns(cxGridProject, &items,
                       {QStringLiteral("ProxyDetailsID"), QStringLiteral("CheckProxyID"), QStringLiteral("OrderNo")});
    // T_CheckProxyDetails widths limit the four item columns, and CheckProject gets one button,
    // the project picker.
    itemEditors_ = proxyCellEditors(cxGridProject, QStringLiteral("T_CheckProxyDetails"),
                               {QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                                QStringLiteral("StandardValue"), QStringLiteral("Unit")});
    itemEditors_->setButtons(QStringLiteral("CheckProject"), 1);
    connect(itemEditors_, &TButtonCellDelegate::buttonClicked, this, [this](int row, const QString &, int) {
        if (entry_.qryProxyDetails.setCurrentRow(row))
            CheckProjectButtonClick();
    });
    // A project typed by its name or pinyin initials takes its standard, value and unit from the dictionary.
    connect(itemEditors_, &TButtonCellDelegate::typed, this, [this](int row, const QString &field) {
        if (field != QLatin1String("checkproject") || !entry_.qryProxyDetails.setCurrentRow(row))
            return;
        // A project found by that name passes its four values in the order CheckProject,
        // CheckStandard, StandardValue, Unit, the same order CheckProjectButtonClick requests from
        // the dictionary.
        if (const auto project = EntryLists::CheckProjectNamed(
                entry_.qryProxyDetails.fieldText(QStringLiteral("CheckProject"))))
            entry_.TakeProject({project->value(QStringLiteral("CheckProject")),
                                project->value(QStringLiteral("CheckStandard")),
                                project->value(QStringLiteral("StandardValue")), project->value(QStringLiteral("Unit"))});
    });
}

TcxRowEditor *TFrmCheckProxy::editor(const QString &row, int index) const
{
    // The grids are searched in order and the first that has a row of that name wins; an unknown
    // name gives nullptr.
    for (TcxVerticalGrid *grid : {cxvgProxy1, cxvgProxy2, cxvgMain})
        if (TcxCustomRow *r = grid->row(row))
            return r->editor(index);
    return nullptr;
}

void TFrmCheckProxy::showProxyNo()
{
    edtProxyNo->setText(entry_.qryCheckProxy.fieldText(QStringLiteral("CheckProxyNo")));
}

void TFrmCheckProxy::ShowCheckProxyForm(QWidget *owner, int mode, const QString &checkProxyID)
{
    TFrmCheckProxy form(owner);
    // The entrustment is opened before beforeExec and exec, so a test hook sees it loaded. Nothing
    // is returned; saving happens inside the dialog.
    form.entry_.Open(mode, checkProxyID);
    if (beforeExec)
        beforeExec(form);
    form.exec();
}

void TFrmCheckProxy::showEvent(QShowEvent *event)
{
    // Runs after the base class has handled the event and on every show, so the pick lists are
    // reread each time the dialog appears.
    QDialog::showEvent(event);
    FormShow();
}

void TFrmCheckProxy::FormShow()
{
    const TCheckProxyEntry::Lists lists = TCheckProxyEntry::ReadLists();
    editor(QStringLiteral("cxvgProxy1ProxyCompany"))->setItems(lists.clients);
    editor(QStringLiteral("cxvgProxy1Producer"))->setItems(lists.producers);
    editor(QStringLiteral("cxvgMainResultStandard"))->setItems(lists.resultStandards);
    editor(QStringLiteral("cxvgMainCheckUnit"))->setItems(lists.checkUnits);
    editor(QStringLiteral("cxvgMainSampleState"))->setItems(lists.sampleStates);
}

void TFrmCheckProxy::reject()
{
    // Nothing typed is lost: a pending edit is saved, a cell being edited included, and one that cannot be keeps the
    // dialog open (closing the window comes here too).
    TcxGridView::CommitOpenCell();
    // SaveAll saves pending edits, including the cell just committed; when it returns false the
    // dialog stays open.
    if (entry_.SaveAll())
        QDialog::reject();
}

void TFrmCheckProxy::SampleNameButtonClick()
{
    QStringList values;
    // When nothing is chosen, values stays empty and value(0) passes an empty text to TakeSpecies.
    TFrmPublicEdit::ChooseFromDictionary(SamplePicker, this, values, nullptr, true);
    entry_.TakeSpecies(values.value(0));
}

void TFrmCheckProxy::CheckProjectButtonClick()
{
    QStringList values;
    // Asks for four columns in the order that TakeProject and the typed-project handler both use.
    TFrmPublicEdit::ChooseFromDictionary(DictionaryKind::CheckProject, this, QStringLiteral("CheckProject"),
                                         {QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                                          QStringLiteral("StandardValue"), QStringLiteral("Unit")},
                                         values);
    entry_.TakeProject(values);
}

void TFrmCheckProxy::btnSelModelClick()
{
    // Templates are added only to a stored entrustment, and only after the item being edited has
    // been posted; if either step fails, no template picker opens.
    if (!entry_.HasStoredProxy() || !entry_.PostPendingItem())
        return;
    QString modelId;
    if (!ChooseCheckTemplate(this, btnSelModel, modelId))
        return;
    // The answer to 保留现有项目 is passed along and decides whether the current items stay when the
    // template's items are appended.
    entry_.AppendTemplateItems(modelId, MyApp::AskYesNo(QStringLiteral("保留现有项目")));
}

void TFrmCheckProxy::print(const std::function<bool()> &document)
{
    try {
        // An AppError thrown while building the document is shown as an error message.
        document();
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
    }
}
