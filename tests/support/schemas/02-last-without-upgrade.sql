-- The database schema of the last build that laid out folders without upgrading them, kept as it was so that the
-- upgrade is tested against what stations hold. Never edit this file; a later layout gets a file of its own.

-- foundation/schema.sql
-- Foundation tables: versions, users and the read-only lists filled by the base-data update.

CREATE TABLE Version (
  SoftID     TEXT(50) COLLATE NOCASE,
  Version    TEXT(50) COLLATE NOCASE,
  FitVersion TEXT(50) COLLATE NOCASE
);
INSERT INTO Version (SoftID, Version, FitVersion) VALUES ('PLUMERA', '10.03.560', '10.03.560');

CREATE TABLE T_USERINFO (
  UserID   TEXT(50) COLLATE NOCASE PRIMARY KEY,
  UserName TEXT(50) COLLATE NOCASE,
  UserCode TEXT(50) COLLATE NOCASE,
  Password TEXT(255),
  IsAdmin  TEXT(10),
  IsLock   INTEGER DEFAULT 0
);
CREATE INDEX IX_USERINFO_CODE ON T_USERINFO (UserCode);

CREATE TABLE T_CheckVerdict (
  VerdictID   INTEGER PRIMARY KEY,
  VerdictName TEXT(50) COLLATE NOCASE,
  IsLock      INTEGER DEFAULT 0
);
INSERT INTO T_CheckVerdict (VerdictID, VerdictName, IsLock) VALUES (1, '合格', 0), (2, '不合格', 0);

CREATE TABLE T_UseUnit (
  UseUnitID     INTEGER PRIMARY KEY,
  UseUnitName   TEXT(50) COLLATE NOCASE,
  UseUnitTypeID INTEGER,
  IsStdUnit     INTEGER DEFAULT 0,
  ChangeRatio   REAL DEFAULT 1
);
INSERT INTO T_UseUnit (UseUnitID, UseUnitName, UseUnitTypeID, IsStdUnit, ChangeRatio) VALUES
  (1, '公斤', 1, 1, 1), (2, '斤', 1, 0, 0.5), (3, '克', 1, 0, 0.001), (4, '吨', 1, 0, 1000);

CREATE TABLE T_DisposeResult (
  DisposeResultID   INTEGER PRIMARY KEY,
  DisposeResultName TEXT(50) COLLATE NOCASE
);
INSERT INTO T_DisposeResult (DisposeResultID, DisposeResultName) VALUES (1, '销毁'), (2, '退货'), (3, '暂扣');

-- Reference dictionaries of the testing domain. A great kind that little kinds use, or a little kind that species
-- use, can be neither deleted nor renumbered (triggers, not foreign keys: imports may write a species whose little
-- kind is unknown, and that row must still be stored).

CREATE TABLE T_GreatKind (
  GreatKindID   TEXT(6) COLLATE NOCASE PRIMARY KEY,
  GreatKind     TEXT(16) COLLATE NOCASE,
  UseUnitTypeID INTEGER,
  IsLock        INTEGER DEFAULT 0,
  SortNumber    INTEGER,
  Remark        TEXT(200)
);

CREATE TABLE T_LittleKind (
  LittleKindID TEXT(6) COLLATE NOCASE PRIMARY KEY,
  GreatKindID  TEXT(6) COLLATE NOCASE,
  LittleKind   TEXT(16) COLLATE NOCASE,
  IsVeg        INTEGER DEFAULT 0,
  Remark       TEXT(200),
  IsLock       INTEGER DEFAULT 0,
  SortNumber   INTEGER
);
CREATE INDEX IX_LITTLEKIND_GREAT ON T_LittleKind (GreatKindID);

CREATE TABLE T_SPECIALS (
  SpecialsID   TEXT(8) COLLATE NOCASE PRIMARY KEY,
  LittleKindID TEXT(6) COLLATE NOCASE,
  Specials     TEXT(50) COLLATE NOCASE,
  IsLock       INTEGER DEFAULT 0,
  SpecialsSort INTEGER
);
CREATE INDEX IX_SPECIALS_LITTLE ON T_SPECIALS (LittleKindID);
CREATE INDEX IX_SPECIALS_NAME ON T_SPECIALS (Specials);

CREATE TRIGGER TR_GREATKIND_DELETE BEFORE DELETE ON T_GreatKind
  WHEN EXISTS (SELECT 1 FROM T_LittleKind WHERE GreatKindID = OLD.GreatKindID)
BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
CREATE TRIGGER TR_GREATKIND_RENUMBER BEFORE UPDATE OF GreatKindID ON T_GreatKind
  WHEN NEW.GreatKindID IS NOT OLD.GreatKindID
   AND EXISTS (SELECT 1 FROM T_LittleKind WHERE GreatKindID = OLD.GreatKindID)
BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
CREATE TRIGGER TR_LITTLEKIND_DELETE BEFORE DELETE ON T_LittleKind
  WHEN EXISTS (SELECT 1 FROM T_SPECIALS WHERE LittleKindID = OLD.LittleKindID)
BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
CREATE TRIGGER TR_LITTLEKIND_RENUMBER BEFORE UPDATE OF LittleKindID ON T_LittleKind
  WHEN NEW.LittleKindID IS NOT OLD.LittleKindID
   AND EXISTS (SELECT 1 FROM T_SPECIALS WHERE LittleKindID = OLD.LittleKindID)
BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;

CREATE TABLE T_PRODUCEPLACE (
  ProducePlaceID   TEXT(10) COLLATE NOCASE PRIMARY KEY,
  ProducePlace     TEXT(50) COLLATE NOCASE,
  ProducePlaceType INTEGER DEFAULT 1,
  PlaceSort        INTEGER,
  IsLock           INTEGER DEFAULT 0
);
CREATE INDEX IX_PRODUCEPLACE_NAME ON T_PRODUCEPLACE (ProducePlace);

-- Producers are also replaced whole by the regional download, whose keys come from the server: no unique key.
CREATE TABLE T_Producer (
  PRODUCERID    TEXT(30) COLLATE NOCASE,
  PRODUCERNAMES TEXT(80) COLLATE NOCASE,
  QUALITY       TEXT(50) COLLATE NOCASE,
  CORPORATION   TEXT(50) COLLATE NOCASE,
  BUILDTIME     TEXT(19),
  FARMURL       TEXT(100),
  HABITATID     TEXT(10) COLLATE NOCASE,
  ADDRESS       TEXT(200) COLLATE NOCASE,
  ZIP           TEXT(10),
  LINKMAN       TEXT(50) COLLATE NOCASE,
  TELEPHONE     TEXT(50),
  FARMBARCODE   TEXT(50),
  VEGETABLEAREA REAL,
  TOTALAREA     REAL,
  TOTALINVEST   REAL,
  REMARK        TEXT(200),
  ISLOCK        INTEGER DEFAULT 0
);
CREATE INDEX IX_PRODUCER_ID ON T_Producer (PRODUCERID);
CREATE INDEX IX_PRODUCER_NAME ON T_Producer (PRODUCERNAMES);

CREATE TABLE T_INSPECTEDCOMPANY (
  INSPECTEDCOMPANYID TEXT(30) COLLATE NOCASE PRIMARY KEY,
  CompanyName        TEXT(80) COLLATE NOCASE,
  BuildDate          TEXT(19),
  CorpURL            TEXT(100),
  ADDRESS            TEXT(200) COLLATE NOCASE,
  ZIP                TEXT(10),
  LINKMAN            TEXT(50) COLLATE NOCASE,
  TELEPHONE          TEXT(50),
  REMARK             TEXT(200),
  CompanyType        TEXT(40) COLLATE NOCASE,
  CompanyKind        TEXT(40) COLLATE NOCASE,
  IsLock             INTEGER DEFAULT 0
);
CREATE INDEX IX_INSPECTEDCOMPANY_NAME ON T_INSPECTEDCOMPANY (CompanyName);

CREATE TABLE T_InspectedCompanyType (
  InspectedCompanyTypeID TEXT(4) COLLATE NOCASE PRIMARY KEY,
  ICTNames               TEXT(50) COLLATE NOCASE,
  IsLock                 INTEGER DEFAULT 0
);

-- A new check unit leaves IsLock empty (no default).
CREATE TABLE T_CHECKUNIT (
  CheckUnitID TEXT(30) COLLATE NOCASE PRIMARY KEY,
  CheckUnit   TEXT(50) COLLATE NOCASE,
  BuildDate   TEXT(19),
  CorpURL     TEXT(100),
  Address     TEXT(200) COLLATE NOCASE,
  Zip         TEXT(10),
  Linkman     TEXT(50) COLLATE NOCASE,
  Fax         TEXT(50),
  Tel         TEXT(50),
  Remark      TEXT(200),
  IsLock      INTEGER,
  Email       TEXT(100)
);
CREATE INDEX IX_CHECKUNIT_NAME ON T_CHECKUNIT (CheckUnit);

CREATE TABLE T_CompanyKind (
  CompanyKind TEXT(40) COLLATE NOCASE PRIMARY KEY,
  IsLock      INTEGER DEFAULT 0
);

CREATE TABLE T_CompanyType (
  CompanyType TEXT(40) COLLATE NOCASE PRIMARY KEY,
  IsLock      INTEGER DEFAULT 0
);

CREATE TABLE T_CheckProjectType (
  CheckProjectTypeID INTEGER PRIMARY KEY AUTOINCREMENT,
  Names              TEXT(50) COLLATE NOCASE,
  IsLock             INTEGER DEFAULT 0,
  Remark             TEXT(200)
);

CREATE TABLE T_CheckProject (
  CheckProjectID   TEXT(6) COLLATE NOCASE PRIMARY KEY,
  CheckProject     TEXT(50) COLLATE NOCASE,
  CheckProjectType TEXT(50) COLLATE NOCASE,
  CheckStandard    TEXT(80) COLLATE NOCASE,
  StandardValue    TEXT(20),
  Unit             TEXT(10) COLLATE NOCASE,
  IsLock           INTEGER DEFAULT 0
);
CREATE INDEX IX_CHECKPROJECT_NAME ON T_CheckProject (CheckProject);

-- Check templates: a named list of check items.
CREATE TABLE t_checkmodel (
  ModelID   INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelName TEXT(50) COLLATE NOCASE,
  IsLock    INTEGER DEFAULT 0
);

CREATE TABLE t_modelitem (
  ModelItemID      INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelID          INTEGER,
  CheckProject     TEXT(50) COLLATE NOCASE,
  CheckStandard    TEXT(80) COLLATE NOCASE,
  StandardValue    TEXT(20),
  Unit             TEXT(10) COLLATE NOCASE,
  CheckProjectType TEXT(50) COLLATE NOCASE
);
CREATE INDEX IX_MODELITEM_MODEL ON t_modelitem (ModelID);

CREATE TABLE t_farmer (
  farmercode   INTEGER PRIMARY KEY AUTOINCREMENT,
  farmername   TEXT(10) COLLATE NOCASE,
  identitycard TEXT(18),
  glebeinfo    TEXT(100) COLLATE NOCASE,
  tele         TEXT(50),
  islock       INTEGER DEFAULT 0
);

-- Product packages, replaced whole by the regional download (keys from the server: no unique key).
CREATE TABLE FoodPack (
  PackCode  TEXT(50) COLLATE NOCASE,
  PackID    TEXT(50) COLLATE NOCASE,
  PackDate  TEXT(19),
  Productor TEXT(80) COLLATE NOCASE
);
CREATE INDEX IX_FOODPACK_CODE ON FoodPack (PackCode);

-- The market's sellers.
CREATE TABLE Client (
  ClientID        TEXT(45) COLLATE NOCASE PRIMARY KEY,
  FarmID          TEXT(30) COLLATE NOCASE,
  Names           TEXT(50) COLLATE NOCASE,
  ResidentCard    TEXT(18),
  Age             INTEGER,
  Sex             TEXT(2),
  BusinessLicense TEXT(50) COLLATE NOCASE,
  BusinessScope   TEXT(200),
  EconomicType    TEXT(50),
  YearTradeNum    REAL,
  ValidStartDate  TEXT(19),
  ValidEndDate    TEXT(19),
  HygieneLicence  TEXT(50),
  HygieneTerm     TEXT(19),
  AnimalLicence   TEXT(50),
  AninalTerm      TEXT(19),
  OtherLicence    TEXT(50),
  OtherTerm       TEXT(19),
  Remark          TEXT(200),
  IsLock          INTEGER DEFAULT 0,
  UpLoadDate      TEXT(19),
  IsSend          INTEGER DEFAULT 0,
  StallNo         TEXT(20) COLLATE NOCASE
);
CREATE INDEX IX_CLIENT_NAMES ON Client (Names);

-- The market's own records, written by the market's management program and only read here: purchase
-- certificates and tickets of the sellers, the fee types and the fees charged, and the market itself (its check
-- unit in FarmID). Dates are texts "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss".
CREATE TABLE CardAndTicket (
  ClientID     TEXT(45) COLLATE NOCASE,
  GreatKind    TEXT(50) COLLATE NOCASE,
  SampleName   TEXT(50) COLLATE NOCASE,
  Amount       REAL,
  UseUnitID    INTEGER,
  TotalMoney   REAL,
  TradeDate    TEXT(19),
  CTDate       TEXT(19),
  SupplyUnit   TEXT(100) COLLATE NOCASE,
  EvidenceName TEXT(50) COLLATE NOCASE,
  EvidenceNO   TEXT(50) COLLATE NOCASE
);
CREATE INDEX IX_CARDANDTICKET_CLIENT ON CardAndTicket (ClientID);
CREATE INDEX IX_CARDANDTICKET_TRADEDATE ON CardAndTicket (TradeDate);

CREATE TABLE FeeType (
  FeeType  TEXT(50) COLLATE NOCASE,
  Unit     TEXT(20) COLLATE NOCASE,
  IsDevice INTEGER DEFAULT 0
);

CREATE TABLE Charge (
  ChargeName  TEXT(50) COLLATE NOCASE,
  ChargeMoney REAL,
  StartValue  REAL,
  EndValue    REAL,
  PayDate     TEXT(19)
);
CREATE INDEX IX_CHARGE_PAYDATE ON Charge (PayDate);

CREATE TABLE Market (
  FarmID TEXT(30) COLLATE NOCASE
);

-- instruments/schema.sql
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

-- pesticide/schema.sql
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

-- foodcheck/schema.sql
-- Food-check records: every result that is not a pesticide inhibition rate. One T_FoodCheck row per tested
-- sample, one T_FoodCheckItem row per check project measured on it, the chromatogram pictures in T_Images and the
-- downloaded check-kind tree in CheckKind.
--
-- Column names are kept exactly as the packages, exports and reports address them (SampleAdress, Lable, farmer,
-- checkmode, aprodtracid ...). Text widths are maximum lengths in characters; a longer text is refused, as the
-- declared width of the column promises every reader. Dates are texts "yyyy-MM-dd hh:mm:ss" (or "yyyy-MM-dd")
-- so that ranges compare as text; any other form is refused, "no date" is NULL. Keys are braced GUID texts (the
-- Excel import uses time stamps "yyyymmddhhnnsszzz"). IsSend: 1 = accepted by a server, NULL or 0 = not yet sent.
-- CheckKind.OkName/FailName have no defaults: the download fills "合格"/"不合格" when the server leaves them empty.

CREATE TABLE T_FoodCheck (
  FoodCheckID        TEXT(45) COLLATE NOCASE CONSTRAINT FoodCheckID_width CHECK (length(FoodCheckID) <= 45) NOT NULL PRIMARY KEY,
  FarmID             TEXT(30) COLLATE NOCASE CONSTRAINT FarmID_width CHECK (length(FarmID) <= 30),
  BillNo             TEXT(25) COLLATE NOCASE CONSTRAINT BillNo_width CHECK (length(BillNo) <= 25),
  CheckType          INTEGER,
  IsCheckMeat        INTEGER,
  SampleType         INTEGER,
  GreatKind          TEXT(16) COLLATE NOCASE CONSTRAINT GreatKind_width CHECK (length(GreatKind) <= 16),
  LittleKind         TEXT(16) COLLATE NOCASE CONSTRAINT LittleKind_width CHECK (length(LittleKind) <= 16),
  SampleName         TEXT(40) COLLATE NOCASE CONSTRAINT SampleName_width CHECK (length(SampleName) <= 40),
  HabitatName        TEXT(20) COLLATE NOCASE CONSTRAINT HabitatName_width CHECK (length(HabitatName) <= 20),
  HabitType          INTEGER,
  CheckUser          TEXT(40) COLLATE NOCASE CONSTRAINT CheckUser_width CHECK (length(CheckUser) <= 40),
  CheckDate          TEXT(19) CONSTRAINT CheckDate_date CHECK (CheckDate IS NULL OR CheckDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR CheckDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  StartCheckDate     TEXT(19) CONSTRAINT StartCheckDate_date CHECK (StartCheckDate IS NULL OR StartCheckDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR StartCheckDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  UploadDate         TEXT(19) CONSTRAINT UploadDate_date CHECK (UploadDate IS NULL OR UploadDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR UploadDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  IsSend             INTEGER,
  Producer           TEXT(50) COLLATE NOCASE CONSTRAINT Producer_width CHECK (length(Producer) <= 50),
  ProduceDate        TEXT(19) CONSTRAINT ProduceDate_date CHECK (ProduceDate IS NULL OR ProduceDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR ProduceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  BatchNo            TEXT(30) COLLATE NOCASE CONSTRAINT BatchNo_width CHECK (length(BatchNo) <= 30),
  Company            TEXT(80) COLLATE NOCASE CONSTRAINT Company_width CHECK (length(Company) <= 80),
  CompanyProperty    TEXT(20) COLLATE NOCASE CONSTRAINT CompanyProperty_width CHECK (length(CompanyProperty) <= 20),
  InspectedCompanyNo TEXT(40) COLLATE NOCASE CONSTRAINT InspectedCompanyNo_width CHECK (length(InspectedCompanyNo) <= 40),
  InspectedAddr      TEXT(80) COLLATE NOCASE CONSTRAINT InspectedAddr_width CHECK (length(InspectedAddr) <= 80),
  InspectedTel       TEXT(30) COLLATE NOCASE CONSTRAINT InspectedTel_width CHECK (length(InspectedTel) <= 30),
  InspectedLinkman   TEXT(30) COLLATE NOCASE CONSTRAINT InspectedLinkman_width CHECK (length(InspectedLinkman) <= 30),
  farmer             TEXT(40) COLLATE NOCASE CONSTRAINT farmer_width CHECK (length(farmer) <= 40),
  SONGJIANDATE       TEXT(19) CONSTRAINT SONGJIANDATE_date CHECK (SONGJIANDATE IS NULL OR SONGJIANDATE GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR SONGJIANDATE GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  SONGJIANBASENUM    TEXT(30) COLLATE NOCASE CONSTRAINT SONGJIANBASENUM_width CHECK (length(SONGJIANBASENUM) <= 30),
  UseUnitID          INTEGER,
  SampleAdress       TEXT(50) COLLATE NOCASE CONSTRAINT SampleAdress_width CHECK (length(SampleAdress) <= 50),
  SampleAmount       TEXT(20) COLLATE NOCASE CONSTRAINT SampleAmount_width CHECK (length(SampleAmount) <= 20),
  SampleState        TEXT(30) COLLATE NOCASE CONSTRAINT SampleState_width CHECK (length(SampleState) <= 30),
  SampleGrade        TEXT(30) COLLATE NOCASE CONSTRAINT SampleGrade_width CHECK (length(SampleGrade) <= 30),
  SampleGetter       TEXT(30) COLLATE NOCASE CONSTRAINT SampleGetter_width CHECK (length(SampleGetter) <= 30),
  Model              TEXT(30) COLLATE NOCASE CONSTRAINT Model_width CHECK (length(Model) <= 30),
  Lable              TEXT(30) COLLATE NOCASE CONSTRAINT Lable_width CHECK (length(Lable) <= 30),
  CheckClass         TEXT(30) COLLATE NOCASE CONSTRAINT CheckClass_width CHECK (length(CheckClass) <= 30),
  checkmode          TEXT(20) COLLATE NOCASE CONSTRAINT checkmode_width CHECK (length(checkmode) <= 20),
  TaskSource         TEXT(50) COLLATE NOCASE CONSTRAINT TaskSource_width CHECK (length(TaskSource) <= 50),
  Environment        TEXT(50) COLLATE NOCASE CONSTRAINT Environment_width CHECK (length(Environment) <= 50),
  CheckMethod        TEXT(40) COLLATE NOCASE CONSTRAINT CheckMethod_width CHECK (length(CheckMethod) <= 40),
  Instrument         TEXT(250) COLLATE NOCASE CONSTRAINT Instrument_width CHECK (length(Instrument) <= 250),
  Pursuant           TEXT(250) COLLATE NOCASE CONSTRAINT Pursuant_width CHECK (length(Pursuant) <= 250),
  ResultStandard     TEXT(30) COLLATE NOCASE CONSTRAINT ResultStandard_width CHECK (length(ResultStandard) <= 30),
  CheckProject       TEXT(250) COLLATE NOCASE CONSTRAINT CheckProject_width CHECK (length(CheckProject) <= 250),
  CheckProjectMemo   TEXT COLLATE NOCASE,
  VerdictID          INTEGER,
  CheckVerdict       TEXT(250) COLLATE NOCASE CONSTRAINT CheckVerdict_width CHECK (length(CheckVerdict) <= 250),
  CheckCardNo        TEXT(30) COLLATE NOCASE CONSTRAINT CheckCardNo_width CHECK (length(CheckCardNo) <= 30),
  EarCode            TEXT(20) COLLATE NOCASE CONSTRAINT EarCode_width CHECK (length(EarCode) <= 20),
  DealWithResult     TEXT(25) COLLATE NOCASE CONSTRAINT DealWithResult_width CHECK (length(DealWithResult) <= 25),
  DealWithAmount     REAL,
  DealWithUnitID     INTEGER,
  RecheckNo          TEXT(50) COLLATE NOCASE CONSTRAINT RecheckNo_width CHECK (length(RecheckNo) <= 50),
  ReportNo           TEXT(30) COLLATE NOCASE CONSTRAINT ReportNo_width CHECK (length(ReportNo) <= 30),
  weave              TEXT(20) COLLATE NOCASE CONSTRAINT weave_width CHECK (length(weave) <= 20),
  weaveDate          TEXT(19) CONSTRAINT weaveDate_date CHECK (weaveDate IS NULL OR weaveDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR weaveDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  Assessor           TEXT(20) COLLATE NOCASE CONSTRAINT Assessor_width CHECK (length(Assessor) <= 20),
  AssessorDate       TEXT(19) CONSTRAINT AssessorDate_date CHECK (AssessorDate IS NULL OR AssessorDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR AssessorDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  Ratifier           TEXT(20) COLLATE NOCASE CONSTRAINT Ratifier_width CHECK (length(Ratifier) <= 20),
  RatifierDate       TEXT(19) CONSTRAINT RatifierDate_date CHECK (RatifierDate IS NULL OR RatifierDate GLOB
                       '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'
                       OR RatifierDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'),
  CheckProxyNo       TEXT(10) COLLATE NOCASE CONSTRAINT CheckProxyNo_width CHECK (length(CheckProxyNo) <= 10),
  GiveProject        TEXT(50) COLLATE NOCASE CONSTRAINT GiveProject_width CHECK (length(GiveProject) <= 50),
  Dev                TEXT(30) COLLATE NOCASE CONSTRAINT Dev_width CHECK (length(Dev) <= 30),
  NotStd             TEXT(30) COLLATE NOCASE CONSTRAINT NotStd_width CHECK (length(NotStd) <= 30),
  Uncertain          TEXT(30) COLLATE NOCASE CONSTRAINT Uncertain_width CHECK (length(Uncertain) <= 30),
  Others             TEXT(30) COLLATE NOCASE CONSTRAINT Others_width CHECK (length(Others) <= 30),
  Remark             TEXT(100) COLLATE NOCASE CONSTRAINT Remark_width CHECK (length(Remark) <= 100),
  CheckPic           TEXT(40) COLLATE NOCASE CONSTRAINT CheckPic_width CHECK (length(CheckPic) <= 40),
  CheckRecordID      TEXT(45) COLLATE NOCASE CONSTRAINT CheckRecordID_width CHECK (length(CheckRecordID) <= 45),
  aprodtracid        TEXT(6) COLLATE NOCASE CONSTRAINT aprodtracid_width CHECK (length(aprodtracid) <= 6)
);

CREATE TABLE T_FoodCheckItem (
  FoodCheckItemID    TEXT(45) COLLATE NOCASE CONSTRAINT FoodCheckItemID_width CHECK (length(FoodCheckItemID) <= 45) NOT NULL UNIQUE,
  FoodCheckID        TEXT(45) COLLATE NOCASE CONSTRAINT FoodCheckID_width CHECK (length(FoodCheckID) <= 45) NOT NULL
                       REFERENCES T_FoodCheck (FoodCheckID) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  OrderNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  CheckProject       TEXT(50) COLLATE NOCASE CONSTRAINT CheckProject_width CHECK (length(CheckProject) <= 50),
  CheckProjectType   TEXT(50) COLLATE NOCASE CONSTRAINT CheckProjectType_width CHECK (length(CheckProjectType) <= 50),
  CheckStandard      TEXT(80) COLLATE NOCASE CONSTRAINT CheckStandard_width CHECK (length(CheckStandard) <= 80),
  StandardValue      TEXT(20) COLLATE NOCASE CONSTRAINT StandardValue_width CHECK (length(StandardValue) <= 20),
  ResultValue        TEXT(20) COLLATE NOCASE CONSTRAINT ResultValue_width CHECK (length(ResultValue) <= 20),
  Unit               TEXT(10) COLLATE NOCASE CONSTRAINT Unit_width CHECK (length(Unit) <= 10),
  VerdictID          INTEGER,
  Remark             TEXT(50) COLLATE NOCASE CONSTRAINT Remark_width CHECK (length(Remark) <= 50),
  IsSend             INTEGER,
  Reagent            TEXT(50) COLLATE NOCASE CONSTRAINT Reagent_width CHECK (length(Reagent) <= 50),
  RgtPoduce          TEXT(50) COLLATE NOCASE CONSTRAINT RgtPoduce_width CHECK (length(RgtPoduce) <= 50),
  RgtBatch           TEXT(50) COLLATE NOCASE CONSTRAINT RgtBatch_width CHECK (length(RgtBatch) <= 50),
  StandardA          TEXT(200) COLLATE NOCASE CONSTRAINT StandardA_width CHECK (length(StandardA) <= 200),
  SampleA            TEXT(100) COLLATE NOCASE CONSTRAINT SampleA_width CHECK (length(SampleA) <= 100),
  Dilute             REAL,
  FK                 REAL,
  FZ                 REAL,
  CheckKindNo        TEXT(10) COLLATE NOCASE CONSTRAINT CheckKindNo_width CHECK (length(CheckKindNo) <= 10),
  DiseaseID          TEXT(10) COLLATE NOCASE CONSTRAINT DiseaseID_width CHECK (length(DiseaseID) <= 10)
);

CREATE TABLE CheckKind (
  CheckKindNo        TEXT(10) COLLATE NOCASE CONSTRAINT CheckKindNo_width CHECK (length(CheckKindNo) <= 10) NOT NULL PRIMARY KEY,
  CheckKindName      TEXT(20) COLLATE NOCASE CONSTRAINT CheckKindName_width CHECK (length(CheckKindName) <= 20),
  OkName             TEXT(20) COLLATE NOCASE CONSTRAINT OkName_width CHECK (length(OkName) <= 20),
  FailName           TEXT(20) COLLATE NOCASE CONSTRAINT FailName_width CHECK (length(FailName) <= 20),
  FatherID           TEXT(10) COLLATE NOCASE CONSTRAINT FatherID_width CHECK (length(FatherID) <= 10),
  Path               TEXT(100) COLLATE NOCASE CONSTRAINT Path_width CHECK (length(Path) <= 100),
  Depth              INTEGER,
  Sort               INTEGER,
  IsLock             INTEGER
);

-- Periods of the queries and uploads, unsent rows per family, sample numbers, the records of a microplate test.
CREATE INDEX IX_FOODCHECK_CHECKDATE ON T_FoodCheck (CheckDate);
CREATE INDEX IX_FOODCHECK_TYPE_SEND ON T_FoodCheck (CheckType, IsSend);
CREATE INDEX IX_FOODCHECK_BILLNO ON T_FoodCheck (BillNo);
CREATE INDEX IX_FOODCHECK_CHECKRECORD ON T_FoodCheck (CheckRecordID);
-- A record's items in entry order.
CREATE INDEX IX_FOODCHECKITEM_RECORD ON T_FoodCheckItem (FoodCheckID, OrderNo);

CREATE TABLE T_Images (
  ImageID  TEXT(45) COLLATE NOCASE NOT NULL PRIMARY KEY,
  ImagePic BLOB CHECK (ImagePic IS NULL OR length(ImagePic) < 102400)
);

CREATE INDEX IX_CHECKKIND_FATHER ON CheckKind (FatherID, Sort);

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

-- exchange/schema.sql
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
