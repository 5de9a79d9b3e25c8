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
