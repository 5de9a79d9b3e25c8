-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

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

-- The names of the unit types that T_UseUnit and the great kinds' UseUnitTypeID refer to.
CREATE TABLE T_UseUnitType (
  UseUnitTypeID   INTEGER PRIMARY KEY,
  UseUnitTypeName TEXT(50) COLLATE NOCASE
);
INSERT INTO T_UseUnitType (UseUnitTypeID, UseUnitTypeName) VALUES (1, '重量');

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
