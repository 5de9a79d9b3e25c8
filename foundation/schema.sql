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
