-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

-- Pesticide-residue results: T_VRESULT holds every saved result, T_AUTOSAVE_VRESULT the results an instrument
-- stored without the entry form until the operator completes them.
--
-- Texts are declared with the widths of the result record (which cuts longer input); dates are texts
-- "yyyy-MM-dd hh:mm:ss" (date-only "yyyy-MM-dd") so that ranges compare as text, and the CHECKs refuse any other
-- form: a writer normalises through DateText first and binds NULL for "no date". ISSEND: 1 = accepted by a server,
-- NULL or 0 = not yet sent.

CREATE TABLE T_VRESULT (
  VRESULTID          INTEGER PRIMARY KEY AUTOINCREMENT,
  Channel            TEXT(10) COLLATE NOCASE,
  SpecialsID         TEXT(8) COLLATE NOCASE,
  ProducePlaceID     TEXT(10) COLLATE NOCASE,
  UserID             TEXT(45) COLLATE NOCASE,
  CHECKUNIT          TEXT(50) COLLATE NOCASE,
  RATE               REAL,
  TIMEDO             TEXT(19) CONSTRAINT TIMEDO_date CHECK (TIMEDO IS NULL OR TIMEDO GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR TIMEDO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  PRODUCER           TEXT(50) COLLATE NOCASE,
  PRODUCEADDRESS     TEXT(50) COLLATE NOCASE,
  PRODUCEDATE        TEXT(19) CONSTRAINT PRODUCEDATE_date CHECK (PRODUCEDATE IS NULL OR PRODUCEDATE GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR PRODUCEDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  BARCODE            TEXT(30) COLLATE NOCASE,
  COMPANY            TEXT(80) COLLATE NOCASE,
  ICTNames           TEXT(50) COLLATE NOCASE,
  PROVIDERTYPE       TEXT(16) COLLATE NOCASE,
  SONGJIANDATE       TEXT(19) CONSTRAINT SONGJIANDATE_date CHECK (SONGJIANDATE IS NULL OR SONGJIANDATE GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR SONGJIANDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  SONGJIANBASENUM    REAL,
  UseUnitID          INTEGER,
  Descript           TEXT(200) COLLATE NOCASE,
  RecheckNo          TEXT(50) COLLATE NOCASE,
  SampleNo           TEXT(20) COLLATE NOCASE,
  VResultGUID        TEXT(45) COLLATE NOCASE,
  DealWithResult     TEXT(25) COLLATE NOCASE,
  DealWithAmount     REAL,
  DealWithUnitID     INTEGER,
  InspectedCompanyNo TEXT(40) COLLATE NOCASE,
  InspectedAddr      TEXT(80) COLLATE NOCASE,
  Farmer             TEXT COLLATE NOCASE,
  CheckMode          TEXT COLLATE NOCASE,
  ISSEND             INTEGER,
  UPLOADDATE         TEXT(19) CONSTRAINT UPLOADDATE_date CHECK (UPLOADDATE IS NULL OR UPLOADDATE GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR UPLOADDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')
);
-- Date ranges of the history, reports and uploads; keys of the upload and recheck lookups; unsent rows; the
-- sample numbers of the month ("YYMM" prefix: LIKE uses the index on a NOCASE column).
CREATE INDEX IX_VRESULT_TIMEDO ON T_VRESULT (TIMEDO);
CREATE INDEX IX_VRESULT_GUID ON T_VRESULT (VResultGUID);
CREATE INDEX IX_VRESULT_RECHECKNO ON T_VRESULT (RecheckNo);
CREATE INDEX IX_VRESULT_ISSEND ON T_VRESULT (ISSEND);
CREATE INDEX IX_VRESULT_SAMPLENO ON T_VRESULT (SampleNo);
CREATE INDEX IX_VRESULT_PROVIDER_TIMEDO ON T_VRESULT (PROVIDERTYPE, TIMEDO);

CREATE TABLE T_AUTOSAVE_VRESULT (
  VResultID       INTEGER PRIMARY KEY AUTOINCREMENT,
  IndexNo         INTEGER,
  SpecialsID      TEXT(8) COLLATE NOCASE,
  ProducePlaceID  TEXT(10) COLLATE NOCASE,
  UserID          TEXT(45) COLLATE NOCASE,
  CHECKUNIT       TEXT(50) COLLATE NOCASE,
  RATE            REAL,
  SONGJIANDATE    TEXT(19) CONSTRAINT SONGJIANDATE_date CHECK (SONGJIANDATE IS NULL OR SONGJIANDATE GLOB
                    '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                    OR SONGJIANDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  SONGJIANBASENUM REAL,
  UseUnitID       INTEGER,
  TIMEDO          TEXT(19) CONSTRAINT TIMEDO_date CHECK (TIMEDO IS NULL OR TIMEDO GLOB
                    '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                    OR TIMEDO GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  UPLOADDATE      TEXT(19) CONSTRAINT UPLOADDATE_date CHECK (UPLOADDATE IS NULL OR UPLOADDATE GLOB
                    '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                    OR UPLOADDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  PRODUCER        TEXT(50) COLLATE NOCASE,
  PRODUCEADDRESS  TEXT(50) COLLATE NOCASE,
  PRODUCEDATE     TEXT(19) CONSTRAINT PRODUCEDATE_date CHECK (PRODUCEDATE IS NULL OR PRODUCEDATE GLOB
                    '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                    OR PRODUCEDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  BARCODE         TEXT(30) COLLATE NOCASE,
  ISSEND          INTEGER,
  ICTNames        TEXT(50) COLLATE NOCASE,
  COMPANY         TEXT(80) COLLATE NOCASE,
  PROVIDERTYPE    TEXT(16) COLLATE NOCASE,
  Channel         TEXT(10) COLLATE NOCASE
);
-- The day's highest running number per provider type, the duplicate test and the list by period.
CREATE INDEX IX_AUTOSAVE_PROVIDER_TIMEDO ON T_AUTOSAVE_VRESULT (PROVIDERTYPE, TIMEDO);
CREATE INDEX IX_AUTOSAVE_TIMEDO ON T_AUTOSAVE_VRESULT (TIMEDO, IndexNo);
