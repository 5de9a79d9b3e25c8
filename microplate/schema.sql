-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

-- Saved enzyme-immunoassay tests: one row per test, its samples are the T_FoodCheck records that carry its key.
-- Solutions is the scheme's name, CKValues the plate's 96 ODs "0.000" joined by "," column by column (A1, B1, ...
-- H1, A2, ... H12), CheckDate the saving time "yyyy-MM-dd hh:mm:ss", CKJudge the test's validity (0 valid,
-- 1 invalid, 2 doubtful), CalInfo the calculation's summary shown with the plate (curve, means, cut-off).
CREATE TABLE T_CheckRecord (
  CheckRecordID TEXT(45) COLLATE NOCASE CONSTRAINT CheckRecordID_width CHECK (length(CheckRecordID) <= 45) NOT NULL PRIMARY KEY,
  Solutions     TEXT(255) COLLATE NOCASE CONSTRAINT Solutions_width CHECK (length(Solutions) <= 255),
  CKValues      TEXT,
  CheckDate     TEXT(19) CONSTRAINT CheckDate_date CHECK (CheckDate IS NULL OR CheckDate GLOB
                  '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  CKJudge       INTEGER,
  CalInfo       TEXT
);
-- The record query lists tests by period.
CREATE INDEX IX_CHECKRECORD_CHECKDATE ON T_CheckRecord (CheckDate);

-- Where each saved sample of a test sat on the plate, so that the test is shown again as it was saved: one row per
-- sample record. Wells is its well list ("A3,A4"); NoValue why it got no value and so no verdict (0 it has one,
-- 1 no standard curve, 2 an OD the curve cannot convert, 3 below the curve's range, 4 above it, 5 an invalid
-- test, 6 a curve that turns back between the standards bracketing the OD).
CREATE TABLE T_CheckRecordSample (
  FoodCheckID   TEXT(45) COLLATE NOCASE CONSTRAINT FoodCheckID_width CHECK (length(FoodCheckID) <= 45) NOT NULL PRIMARY KEY
                  REFERENCES T_FoodCheck (FoodCheckID) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  CheckRecordID TEXT(45) COLLATE NOCASE CONSTRAINT CheckRecordID_width CHECK (length(CheckRecordID) <= 45) NOT NULL,
  Wells         TEXT(400) CONSTRAINT Wells_width CHECK (length(Wells) <= 400),
  NoValue       INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_CHECKRECORDSAMPLE_RECORD ON T_CheckRecordSample (CheckRecordID);
