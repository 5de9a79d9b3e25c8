-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

-- Pesticide calibrations: one row per calibrated pesticide, read by the concentration estimate of the result entry.
-- Numbers are floats; MeasureTime is a date-time text "yyyy-MM-dd hh:mm:ss".
CREATE TABLE T_PesticideMeasure (
  PesticideMeasureNo INTEGER PRIMARY KEY AUTOINCREMENT,
  PesticideName      TEXT(50) COLLATE NOCASE,
  StdValue           REAL,
  Density            REAL,
  MeasureRate        REAL,
  MeasureTemperature REAL,
  MeasureHumidity    REAL,
  MeasureTime        TEXT(19)
);
CREATE INDEX IX_PESTICIDEMEASURE_NAME ON T_PesticideMeasure (PesticideName);

-- The live curve points of every channel, one row per reading in the order the readings arrive. INDICATOR is "C"
-- (control) or "S" (sample) followed by the channel number; XI the time in seconds, YI the transmittance in
-- percent, XI2 and XIYI the products the least-squares slope sums over.
CREATE TABLE T_MIN2PLUS (
  VINDEX    INTEGER,
  INDICATOR TEXT(10) COLLATE NOCASE,
  XI        REAL,
  YI        REAL,
  XI2       REAL,
  XIYI      REAL
);
CREATE INDEX IX_MIN2PLUS_INDICATOR_XI ON T_MIN2PLUS (INDICATOR, XI);

-- The control curve library. A stored control curve: its header keyed by the time stamp of the save
-- ("yyyyMMddhhmmsszzz"), INDICATOR "C" + channel number ("C1".."C32"), CHECKTIME the date of the save and STOREDATE
-- (by-date saves) or STOREC (by-name saves) what the operator stored it under, dates as "yyyy-MM-dd".
CREATE TABLE T_CONTRASTNOSTD (
  CONTRASTNOSTDID TEXT(17) COLLATE NOCASE PRIMARY KEY,
  USERID          TEXT(50) COLLATE NOCASE,
  CHECKTIME       TEXT(10),
  INDICATOR       TEXT(3) COLLATE NOCASE,
  STOREDATE       TEXT(10),
  STOREC          TEXT(255) COLLATE NOCASE,
  REMARK          TEXT(255),
  MEIYUAN         INTEGER,
  TEMPERATURE     INTEGER,
  ANTITHESESTIME  TEXT(10)
);
CREATE INDEX IX_CONTRASTNOSTD_INDICATOR ON T_CONTRASTNOSTD (INDICATOR);
CREATE INDEX IX_CONTRASTNOSTD_CHECKTIME ON T_CONTRASTNOSTD (CHECKTIME);

-- The points of a stored control curve, as they were in T_MIN2PLUS.
CREATE TABLE T_CONTRAST (
  CONTRASTNOSTDID TEXT(17) COLLATE NOCASE,
  VINDEX          INTEGER,
  XI              REAL,
  YI              REAL,
  XI2             REAL,
  XIYI            REAL
);
CREATE INDEX IX_CONTRAST_KEY ON T_CONTRAST (CONTRASTNOSTDID, VINDEX);

-- Standard curves, made on a named species, region, season, enzyme source, temperature and control duration
-- (minutes). SAMPLETYPE 0 a sample standard, 1 the standard blank (at most one), 2 an ordinary blank; the revise
-- factor of a sample standard is the blank's slope over its own, recomputed whenever the curve browser opens.
CREATE TABLE T_CONTRASTSTANDARD (
  CONTRASTSTANDARDID TEXT(17) COLLATE NOCASE PRIMARY KEY,
  Specials           TEXT(50) COLLATE NOCASE,
  Region             TEXT(50) COLLATE NOCASE,
  Season             TEXT(4) COLLATE NOCASE,
  STOREDATE          TEXT(10),
  INDICATOR          TEXT(3) COLLATE NOCASE,
  MEIYUAN            TEXT(60) COLLATE NOCASE,
  TEMPERATURE        INTEGER,
  ANTITHESESTIME     TEXT(10),
  CHECKTIME          TEXT(10),
  SAMPLETYPE         INTEGER DEFAULT 0,
  REVISEFACTOR       REAL,
  REMARK             TEXT(255),
  ISLOCK             INTEGER DEFAULT 0
);
CREATE INDEX IX_CONTRASTSTANDARD_TYPE ON T_CONTRASTSTANDARD (SAMPLETYPE);

-- The points of a standard curve.
CREATE TABLE T_CSTANDARDDATA (
  CONTRASTSTANDARDID TEXT(17) COLLATE NOCASE,
  VINDEX             INTEGER,
  XI                 REAL,
  YI                 REAL,
  XI2                REAL,
  XIYI               REAL
);
CREATE INDEX IX_CSTANDARDDATA_KEY ON T_CSTANDARDDATA (CONTRASTSTANDARDID, VINDEX);
