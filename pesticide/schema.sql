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
