-- Daily check reports: one summary line of a day's testing per row, sent to the supervisory server. CheckDate is
-- the day ("yyyy-MM-dd"), UploadDate the moment of the upload; IsSend 1 = accepted by the server.
CREATE TABLE T_StatDaily (
  StatDailyID TEXT(45) COLLATE NOCASE PRIMARY KEY,
  CheckUnitID TEXT(30) COLLATE NOCASE,
  GreatKind   TEXT(16) COLLATE NOCASE,
  LittleKind  TEXT(16) COLLATE NOCASE,
  SampleName  TEXT(40) COLLATE NOCASE,
  VerdictID   INTEGER,
  Amount      REAL,
  UseUnitID   INTEGER,
  CheckDate   TEXT(19) CONSTRAINT CheckDate_date CHECK (CheckDate IS NULL OR CheckDate GLOB
                '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                OR CheckDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  UploadDate  TEXT(19) CONSTRAINT UploadDate_date CHECK (UploadDate IS NULL OR UploadDate GLOB
                '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                OR UploadDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  Result      TEXT(20) COLLATE NOCASE,
  CheckUser   TEXT(40) COLLATE NOCASE,
  Source      TEXT(80) COLLATE NOCASE,
  IsSend      INTEGER DEFAULT 0
);
CREATE INDEX IX_StatDaily_CheckDate ON T_StatDaily (CheckDate);
