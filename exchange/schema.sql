-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

-- Short messages of the supervisory server, stored by the message download; the main window deletes those stored
-- before the day three days back. Dates are stored as "yyyy-MM-dd hh:mm:ss".
CREATE TABLE T_Messages (
  MessagesID INTEGER,
  Title      TEXT(100) COLLATE NOCASE CONSTRAINT Title_width CHECK (length(Title) <= 100),
  CreateDate TEXT(19) CONSTRAINT CreateDate_date CHECK (CreateDate IS NULL OR CreateDate GLOB
               '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  CreateUser TEXT(20) COLLATE NOCASE CONSTRAINT CreateUser_width CHECK (length(CreateUser) <= 20),
  DownDate   TEXT(19) CONSTRAINT DownDate_date CHECK (DownDate IS NULL OR DownDate GLOB
               '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
);

CREATE INDEX IX_Messages_DownDate ON T_Messages (DownDate);

-- What the second server took of the two-server uploads, one row per document it accepted: a pesticide result
-- (TableName 'T_VRESULT', RowKey its VRESULTID, ItemKey '') or an item of a food-check record ('T_FoodCheck', the
-- FoodCheckID, the FoodCheckItemID; '' for a record without items). It keeps the second server from receiving a
-- document twice. Whether a row counts as sent is the first server's mark (IsSend) alone. The keys are never
-- reused (VRESULTID counts up, the others are GUIDs), so a mark left by a deleted row names no other row.
CREATE TABLE T_SecondServerSent (
  TableName TEXT(20) COLLATE NOCASE NOT NULL,
  RowKey    TEXT(45) COLLATE NOCASE NOT NULL,
  ItemKey   TEXT(45) COLLATE NOCASE NOT NULL DEFAULT '',
  SentDate  TEXT(19) CONSTRAINT SentDate_date CHECK (SentDate IS NULL OR SentDate GLOB
              '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  PRIMARY KEY (TableName, RowKey, ItemKey)
);
