#pragma once
// A program folder with the dictionaries the food-check entries read, the current user and station set and the
// clock frozen on 2026-03-05.
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

class FoodCheckEntryTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7, 654)));
        // 其它类 measures in units of type 2; 酒类 has no unit type of its own.
        exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock) VALUES "
                            "('01', '饮料', 1, 0), ('02', '酒类', NULL, 0), ('03', '其它类', 2, 0), "
                            "('04', '停用类', 1, 1)"));
        exec(QStringLiteral("INSERT INTO T_LittleKind (LittleKindID, GreatKindID, LittleKind, IsLock) VALUES "
                            "('0101', '01', '果汁', 0), ('0102', '01', '停用小类', 1), ('0201', '02', '白酒', NULL), "
                            "('0301', '03', '其它', 0), ('0302', '03', '果冻', 0)"));
        exec(QStringLiteral("INSERT INTO T_UseUnit (UseUnitID, UseUnitName, UseUnitTypeID, IsStdUnit) VALUES "
                            "(5, '毫升', 2, 0), (6, '升', 2, 1)"));
        exec(QStringLiteral("INSERT INTO T_SPECIALS (SpecialsID, LittleKindID, Specials, IsLock, SpecialsSort) VALUES "
                            "('10001', '0101', '橙汁', 0, 1), ('10002', '0301', '杂项', 0, 2), "
                            "('10003', '0101', '苹果汁', 0, 3)"));
        exec(QStringLiteral("INSERT INTO T_InspectedCompanyType (InspectedCompanyTypeID, ICTNames, IsLock) VALUES "
                            "('01', '批发市场', 0), ('02', '停用', 1)"));
        exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U1', '张三', 'zs')"));
        MyApp::SetUserID(QStringLiteral("U1"));
        MyApp::SetUserCode(QStringLiteral("zs"));
        MyApp::SetUserName(QStringLiteral("张三"));
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("3301000042"));
    }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q(db().adoConn());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }
    QString scalar(const QString &sql, const QVariantList &params = {}) { return db().Scalar(sql, params); }
    int count(const QString &table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
};

// What the user does in a row's editor: picks the item of a list that has the text, else types the text.
inline void typeInto(TcxRowEditor *e, const QString &text)
{
    ASSERT_NE(e, nullptr);
    auto *combo = qobject_cast<QComboBox *>(e->widget());
    if (const int i = combo ? combo->findText(text) : -1; i >= 0) {
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        return;
    }
    QLineEdit *line = e->lineEdit();
    ASSERT_NE(line, nullptr) << "no item " << text.toStdString();
    line->setText(text);
    emit line->textEdited(text);
}

// The row of a window's vertical grids that holds its focus, with every caption it shows: its own and those before
// its later editors. nullptr when the focus is in no row.
inline TcxCustomRow *focusedRow(QWidget &window, QStringList &captions)
{
    QWidget *focus = window.focusWidget();
    for (TcxVerticalGrid *grid : window.findChildren<TcxVerticalGrid *>())
        for (TcxCustomRow *row : grid->rows())
            for (int i = 0; focus && i < row->editorCount(); ++i)
                if (QWidget *w = row->editor(i)->widget(); w == focus || w->isAncestorOf(focus)) {
                    captions = QStringList{row->caption()};
                    for (QLabel *label : w->parentWidget()->findChildren<QLabel *>())
                        captions << label->text();
                    return row;
                }
    return nullptr;
}

// The field a message asking for a value names: "请先填写被检单位！" names 被检单位.
inline QString namedField(QString message)
{
    for (const char *ask : {"请先填写", "请先选择", "请填写", "请选择"})
        if (message.startsWith(QString::fromUtf8(ask)))
            return message.mid(QString::fromUtf8(ask).size()).remove(QStringLiteral("！"));
    return message;
}

// The row a refusal focuses, whose captions on screen must hold the field the message names (added to `named`);
// nullptr, and a failure, when the focus is in no row.
inline TcxCustomRow *rowNamedBy(QWidget &window, const QString &message, QStringList &named)
{
    QStringList captions;
    TcxCustomRow *row = focusedRow(window, captions);
    EXPECT_NE(row, nullptr) << message.toStdString();
    named << namedField(message);
    EXPECT_TRUE(captions.join(QLatin1Char('|')).contains(named.last()))
        << message.toStdString() << " " << captions.join(QLatin1Char('|')).toStdString();
    return row;
}

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
