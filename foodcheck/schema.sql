-- Stations upgrade in place, so changes are additive: new tables, new columns at the end of their table (nullable
-- or with a constant default), new indexes, triggers and seed rows; nothing is renamed, retyped or dropped.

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
-- The record queries' lists: one family's records of a period, newest first, read in the index's order instead of
-- sorting the family's every record (a station has hundreds of thousands); their count, with the records' items,
-- from the index alone.
CREATE INDEX IX_FOODCHECK_TYPE_DATE ON T_FoodCheck (CheckType, CheckDate, FoodCheckID);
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
-- The widths of the text columns. The table was laid out without column checks, and a station's table cannot gain
-- them in place, so triggers hold them (the upgrade adds them to an existing database) and fail as a column check
-- would. An update is refused only for a text it changes, so that a row stored longer before can still be marked
-- sent.
CREATE TRIGGER TR_STATDAILY_WIDTH_INSERT BEFORE INSERT ON T_StatDaily
BEGIN
  SELECT RAISE(ABORT, 'CHECK constraint failed: StatDailyID_width') WHERE length(NEW.StatDailyID) > 45;
  SELECT RAISE(ABORT, 'CHECK constraint failed: CheckUnitID_width') WHERE length(NEW.CheckUnitID) > 30;
  SELECT RAISE(ABORT, 'CHECK constraint failed: GreatKind_width') WHERE length(NEW.GreatKind) > 16;
  SELECT RAISE(ABORT, 'CHECK constraint failed: LittleKind_width') WHERE length(NEW.LittleKind) > 16;
  SELECT RAISE(ABORT, 'CHECK constraint failed: SampleName_width') WHERE length(NEW.SampleName) > 40;
  SELECT RAISE(ABORT, 'CHECK constraint failed: Result_width') WHERE length(NEW.Result) > 20;
  SELECT RAISE(ABORT, 'CHECK constraint failed: CheckUser_width') WHERE length(NEW.CheckUser) > 40;
  SELECT RAISE(ABORT, 'CHECK constraint failed: Source_width') WHERE length(NEW.Source) > 80;
END;
CREATE TRIGGER TR_STATDAILY_WIDTH_UPDATE BEFORE UPDATE ON T_StatDaily
BEGIN
  SELECT RAISE(ABORT, 'CHECK constraint failed: StatDailyID_width') WHERE NEW.StatDailyID IS NOT OLD.StatDailyID AND length(NEW.StatDailyID) > 45;
  SELECT RAISE(ABORT, 'CHECK constraint failed: CheckUnitID_width') WHERE NEW.CheckUnitID IS NOT OLD.CheckUnitID AND length(NEW.CheckUnitID) > 30;
  SELECT RAISE(ABORT, 'CHECK constraint failed: GreatKind_width') WHERE NEW.GreatKind IS NOT OLD.GreatKind AND length(NEW.GreatKind) > 16;
  SELECT RAISE(ABORT, 'CHECK constraint failed: LittleKind_width') WHERE NEW.LittleKind IS NOT OLD.LittleKind AND length(NEW.LittleKind) > 16;
  SELECT RAISE(ABORT, 'CHECK constraint failed: SampleName_width') WHERE NEW.SampleName IS NOT OLD.SampleName AND length(NEW.SampleName) > 40;
  SELECT RAISE(ABORT, 'CHECK constraint failed: Result_width') WHERE NEW.Result IS NOT OLD.Result AND length(NEW.Result) > 20;
  SELECT RAISE(ABORT, 'CHECK constraint failed: CheckUser_width') WHERE NEW.CheckUser IS NOT OLD.CheckUser AND length(NEW.CheckUser) > 40;
  SELECT RAISE(ABORT, 'CHECK constraint failed: Source_width') WHERE NEW.Source IS NOT OLD.Source AND length(NEW.Source) > 80;
END;

-- Entrustments (检验委托书): the order under which a client or a supervision task hands samples to the laboratory,
-- with its samples and check items. The entrustment dialog stores each piece as it is made; an entrustment is
-- deleted with its samples and items. Dates are "yyyy-MM-dd"; IsQuick and IsKeepSample are 1 (yes) or 0 (no), so
-- that "no" finds every entrustment not marked. The report library reads all three for its documents.
CREATE TABLE T_CheckProxy (
  CheckProxyID   TEXT(45) COLLATE NOCASE CONSTRAINT CheckProxyID_width CHECK (length(CheckProxyID) <= 45) NOT NULL PRIMARY KEY,
  CheckProxyNo   TEXT(10) COLLATE NOCASE CONSTRAINT CheckProxyNo_width CHECK (length(CheckProxyNo) <= 10),
  ProxyCompany   TEXT(80) COLLATE NOCASE CONSTRAINT ProxyCompany_width CHECK (length(ProxyCompany) <= 80),
  ProxyTel       TEXT(40) COLLATE NOCASE CONSTRAINT ProxyTel_width CHECK (length(ProxyTel) <= 40),
  ProxyAddr      TEXT(100) COLLATE NOCASE CONSTRAINT ProxyAddr_width CHECK (length(ProxyAddr) <= 100),
  ProxyFax       TEXT(20) COLLATE NOCASE CONSTRAINT ProxyFax_width CHECK (length(ProxyFax) <= 20),
  ProxyLinkman   TEXT(40) COLLATE NOCASE CONSTRAINT ProxyLinkman_width CHECK (length(ProxyLinkman) <= 40),
  ProxyZip       TEXT(6) COLLATE NOCASE CONSTRAINT ProxyZip_width CHECK (length(ProxyZip) <= 6),
  Producer       TEXT(50) COLLATE NOCASE CONSTRAINT Producer_width CHECK (length(Producer) <= 50),
  ProducerAddr   TEXT(80) COLLATE NOCASE CONSTRAINT ProducerAddr_width CHECK (length(ProducerAddr) <= 80),
  SampleState    TEXT(30) COLLATE NOCASE CONSTRAINT SampleState_width CHECK (length(SampleState) <= 30),
  ValidPeriod    TEXT(20) COLLATE NOCASE CONSTRAINT ValidPeriod_width CHECK (length(ValidPeriod) <= 20),
  SamplePackage  TEXT(30) COLLATE NOCASE CONSTRAINT SamplePackage_width CHECK (length(SamplePackage) <= 30),
  Spec           TEXT(30) COLLATE NOCASE CONSTRAINT Spec_width CHECK (length(Spec) <= 30),
  Mark           TEXT(30) COLLATE NOCASE CONSTRAINT Mark_width CHECK (length(Mark) <= 30),
  Level          TEXT(30) COLLATE NOCASE CONSTRAINT Level_width CHECK (length(Level) <= 30),
  ProduceDate    TEXT(19) CONSTRAINT ProduceDate_date CHECK (ProduceDate IS NULL OR ProduceDate GLOB
                   '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
                   OR ProduceDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  SampleStore    TEXT(30) COLLATE NOCASE CONSTRAINT SampleStore_width CHECK (length(SampleStore) <= 30),
  SampleDeal     TEXT(30) COLLATE NOCASE CONSTRAINT SampleDeal_width CHECK (length(SampleDeal) <= 30),
  Getter         TEXT(30) COLLATE NOCASE CONSTRAINT Getter_width CHECK (length(Getter) <= 30),
  GetDate        TEXT(19) CONSTRAINT GetDate_date CHECK (GetDate IS NULL OR GetDate GLOB
                   '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
                   OR GetDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  CheckType      TEXT(30) COLLATE NOCASE CONSTRAINT CheckType_width CHECK (length(CheckType) <= 30),
  CheckStandard  TEXT(50) COLLATE NOCASE CONSTRAINT CheckStandard_width CHECK (length(CheckStandard) <= 50),
  GiveProject    TEXT(50) COLLATE NOCASE CONSTRAINT GiveProject_width CHECK (length(GiveProject) <= 50),
  GiveAdvice     TEXT(50) COLLATE NOCASE CONSTRAINT GiveAdvice_width CHECK (length(GiveAdvice) <= 50),
  Result         TEXT(30) COLLATE NOCASE CONSTRAINT Result_width CHECK (length(Result) <= 30),
  ResultStandard TEXT(30) COLLATE NOCASE CONSTRAINT ResultStandard_width CHECK (length(ResultStandard) <= 30),
  PayWay         TEXT(30) COLLATE NOCASE CONSTRAINT PayWay_width CHECK (length(PayWay) <= 30),
  IsQuick        INTEGER NOT NULL DEFAULT 0 CONSTRAINT IsQuick_flag CHECK (IsQuick IN (0, 1)),
  ReportNum      INTEGER CONSTRAINT ReportNum_range CHECK (ReportNum IS NULL OR ReportNum BETWEEN 0 AND 65535),
  PayDate        TEXT(19) CONSTRAINT PayDate_date CHECK (PayDate IS NULL OR PayDate GLOB
                   '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
                   OR PayDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  CheckFee       TEXT(30) COLLATE NOCASE CONSTRAINT CheckFee_width CHECK (length(CheckFee) <= 30),
  Descript       TEXT(200) COLLATE NOCASE CONSTRAINT Descript_width CHECK (length(Descript) <= 200),
  CheckUnit      TEXT(50) COLLATE NOCASE CONSTRAINT CheckUnit_width CHECK (length(CheckUnit) <= 50),
  BatchNo        TEXT(30) COLLATE NOCASE CONSTRAINT BatchNo_width CHECK (length(BatchNo) <= 30),
  Company        TEXT(80) COLLATE NOCASE CONSTRAINT Company_width CHECK (length(Company) <= 80),
  CompanyAddr    TEXT(80) COLLATE NOCASE CONSTRAINT CompanyAddr_width CHECK (length(CompanyAddr) <= 80),
  GiveTaskDate   TEXT(19) CONSTRAINT GiveTaskDate_date CHECK (GiveTaskDate IS NULL OR GiveTaskDate GLOB
                   '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
                   OR GiveTaskDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  FinishTaskDate TEXT(19) CONSTRAINT FinishTaskDate_date CHECK (FinishTaskDate IS NULL OR FinishTaskDate GLOB
                   '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'
                   OR FinishTaskDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
  TaskMemo       TEXT(200) COLLATE NOCASE CONSTRAINT TaskMemo_width CHECK (length(TaskMemo) <= 200),
  IsKeepSample   INTEGER NOT NULL DEFAULT 0 CONSTRAINT IsKeepSample_flag CHECK (IsKeepSample IN (0, 1))
);
CREATE INDEX IX_CHECKPROXY_NO ON T_CheckProxy (CheckProxyNo);

-- Sample numbers are "A" or "B", the two-digit year and four digits, counted across all entrustments.
CREATE TABLE T_CheckProxySample (
  AutoID         INTEGER PRIMARY KEY AUTOINCREMENT,
  CheckProxyID   TEXT(45) COLLATE NOCASE CONSTRAINT CheckProxyID_width CHECK (length(CheckProxyID) <= 45) NOT NULL
                   REFERENCES T_CheckProxy (CheckProxyID) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  SampleName     TEXT(20) COLLATE NOCASE CONSTRAINT SampleName_width CHECK (length(SampleName) <= 20),
  SampleNo       TEXT(25) COLLATE NOCASE CONSTRAINT SampleNo_width CHECK (length(SampleNo) <= 25),
  SampleNum      TEXT(20) COLLATE NOCASE CONSTRAINT SampleNum_width CHECK (length(SampleNum) <= 20)
);
CREATE INDEX IX_CHECKPROXYSAMPLE_PROXY ON T_CheckProxySample (CheckProxyID, AutoID);
CREATE INDEX IX_CHECKPROXYSAMPLE_NO ON T_CheckProxySample (SampleNo);

-- The check items of an entrustment in the order of entry (OrderNo).
CREATE TABLE T_CheckProxyDetails (
  ProxyDetailsID TEXT(45) COLLATE NOCASE CONSTRAINT ProxyDetailsID_width CHECK (length(ProxyDetailsID) <= 45) NOT NULL UNIQUE,
  CheckProxyID   TEXT(45) COLLATE NOCASE CONSTRAINT CheckProxyID_width CHECK (length(CheckProxyID) <= 45) NOT NULL
                   REFERENCES T_CheckProxy (CheckProxyID) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  CheckProject   TEXT(50) COLLATE NOCASE CONSTRAINT CheckProject_width CHECK (length(CheckProject) <= 50),
  CheckStandard  TEXT(80) COLLATE NOCASE CONSTRAINT CheckStandard_width CHECK (length(CheckStandard) <= 80),
  StandardValue  TEXT(20) COLLATE NOCASE CONSTRAINT StandardValue_width CHECK (length(StandardValue) <= 20),
  Unit           TEXT(10) COLLATE NOCASE CONSTRAINT Unit_width CHECK (length(Unit) <= 10),
  OrderNo        INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX IX_CHECKPROXYDETAILS_PROXY ON T_CheckProxyDetails (CheckProxyID, OrderNo);
