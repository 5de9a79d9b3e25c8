#include "exchange/DownMessagesThread.h"

#include "exchange/MainThread.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"

#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

TDownMessagesThread::TDownMessagesThread(QObject *parent)
    : DownloadThread(parent)
    , service_(FileServiceAccess::Of(0))
    , stationID_(MyApp::StationID(0))
{
}

TDownMessagesThread::~TDownMessagesThread() = default;

int TDownMessagesThread::StoreMessages(const QVector<QStringList> &rows)
{
    QSqlQuery q(dmPublic->Database());
    if (!q.exec(QStringLiteral("select * from T_Messages where 1=2"))) {
        Mylog::WriteQuietly(q.lastError().text(), QStringLiteral("MessageThreadDataError"));
        return -1;
    }
    for (const QStringList &row : rows) {
        // A row the table cannot take ends the run: too few elements, a number that is none, a time that is none.
        // The server writes its times unpadded ("2024-5-1 8:03:04"); the table keeps the one stored form.
        const auto number = NumberText::toInteger(row.value(0));
        const QString created = row.value(2).trimmed();
        const QString createdText = DateText::NormalizeDateTime(created);
        if (row.size() < 4 || !number || (!created.isEmpty() && createdText.isEmpty()))
            return -1;
        if (!q.prepare(QStringLiteral("insert into T_Messages (MessagesID, Title, CreateDate, CreateUser, DownDate) "
                                      "values (?, ?, ?, ?, ?)")))
            return -1;
        q.addBindValue(*number);
        q.addBindValue(row[1]);
        q.addBindValue(createdText.isEmpty() ? QVariant() : QVariant(createdText));
        q.addBindValue(row[3]);
        q.addBindValue(DateText::Format(Clock::now()));
        if (!q.exec())
            return -1;
    }
    return int(rows.size());
}

void TDownMessagesThread::run()
{
    try {
        QNetworkAccessManager network;
        const QVector<QStringList> rows = service_.Client(&network)->GetMessages(stationID_);
        if (rows.isEmpty())
            return;
        const int count = StoreMessages(rows);
        if (count > 0 && onNewMessages_)
            MainThread::post([handler = onNewMessages_, count] { handler(count); });
    } catch (const std::exception &) {
        // An unreachable service or an answer it cannot read: nothing stored, nothing shown.
    }
}
