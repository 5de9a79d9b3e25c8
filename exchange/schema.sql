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
