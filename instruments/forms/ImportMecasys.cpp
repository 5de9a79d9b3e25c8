/*
 * Shows a Mecasys sheet read from an Excel file in a grid. It imports either all rows or the
 * selected ones through Mecasys::Import and then reports the counts that come back. The static
 * entry reads and checks the file before building any window, so the window it opens holds a sheet
 * with at least one record. The dialog keeps its own copy of the sheet for the import.
 */
#include "instruments/forms/ImportMecasys.h"

#include "foundation/settings/MyApp.h"
#include "foundation/widgets/Myform.h"
#include "instruments/MecasysImport.h"
#include "instruments/forms/ImportGrid.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

void TFrmImportMecasys::ShowImportMecasysForm(QObject *owner, const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    TMemDataSet sheet;
    if (!ImportExcelToDataSet(sheet, fileName))
        return;  // the reader has said why
    if (sheet.recordCount() == 0) {
        MyApp::ShowInfo(QStringLiteral("没有可供导入的数据！"));
        return;
    }
    // QPointer lets the delete below do nothing if the window was already destroyed during exec.
    QPointer<TFrmImportMecasys> window = new TFrmImportMecasys(qobject_cast<QWidget *>(owner), sheet);
    window->exec();
    delete window.data();
}

TFrmImportMecasys::TFrmImportMecasys(QWidget *parent, const TMemDataSet &sheet) : QDialog(parent), sheet_(sheet)
{
    setObjectName(QStringLiteral("FrmImportMecasys"));
    setWindowTitle(QStringLiteral("导入Mecasys数据"));
    auto *layout = new QVBoxLayout(this);
    dbgLoad = new QTableView(this);
    dbgLoad->setObjectName(QStringLiteral("dbgLoad"));
    // A width of 0 leaves the columns at the view's default widths.
    ImportGrid::Show(dbgLoad, sheet_, 0);
    layout->addWidget(dbgLoad, 1);
    rdbLoadAll = new QRadioButton(QStringLiteral("所有数据"), this);
    rdbLoadAll->setObjectName(QStringLiteral("rdbLoadAll"));
    rdbLoadAll->setChecked(true);
    rdbLoadChoice = new QRadioButton(QStringLiteral("以上选择的数据"), this);
    rdbLoadChoice->setObjectName(QStringLiteral("rdbLoadChoice"));
    btnLoad = new QPushButton(QStringLiteral("导入(&L)"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnClose = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *row = new QHBoxLayout;
    row->addWidget(rdbLoadAll);
    row->addWidget(rdbLoadChoice);
    row->addStretch();
    row->addWidget(btnLoad);
    row->addWidget(btnClose);
    layout->addLayout(row);
    connect(btnLoad, &QPushButton::clicked, this, &TFrmImportMecasys::btnLoadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Myform::ScaleToScreen(this);
}

void TFrmImportMecasys::btnLoadClick()
{
    const QList<int> rows = ImportGrid::ChosenRows(dbgLoad, rdbLoadAll->isChecked(), sheet_.recordCount());
    // The wait cursor covers only the import call, so the result message that follows is shown
    // with the normal cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const Mecasys::Counts counts = Mecasys::Import(sheet_, rows);
    QGuiApplication::restoreOverrideCursor();
    MyApp::ShowInfo(Mecasys::FinalText(counts));
}
