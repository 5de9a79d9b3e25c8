-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

-- Saved enzyme-immunoassay tests: one row per test, its samples are the T_FoodCheck records that carry its key.
-- Solutions is the scheme's name, CKValues the plate's 96 ODs "0.000" joined by "," column by column (A1, B1, ...
-- H1, A2, ... H12), CheckDate the saving time "yyyy-MM-dd hh:mm:ss", CKJudge the test's validity (0 valid,
-- 1 invalid, 2 doubtful).
CREATE TABLE T_CheckRecord (
  CheckRecordID TEXT(45) COLLATE NOCASE CONSTRAINT CheckRecordID_width CHECK (length(CheckRecordID) <= 45) NOT NULL PRIMARY KEY,
  Solutions     TEXT(255) COLLATE NOCASE CONSTRAINT Solutions_width CHECK (length(Solutions) <= 255),
  CKValues      TEXT,
  CheckDate     TEXT(19) CONSTRAINT CheckDate_date CHECK (CheckDate IS NULL OR CheckDate GLOB
                  '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  CKJudge       INTEGER
);
-- The record query lists tests by period.
CREATE INDEX IX_CHECKRECORD_CHECKDATE ON T_CheckRecord (CheckDate);
