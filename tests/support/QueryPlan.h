#pragma once
// How SQLite will run a statement: the lines of its EXPLAIN QUERY PLAN ("SEARCH fc USING INDEX ...", "SCAN T_X",
// "USE TEMP B-TREE FOR ORDER BY"), values bound. A test holds a statement to the plan that keeps it quick on a
// station's many rows, where a time limit would fail on a loaded machine.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

QStringList QueryPlan(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// Whether a plan reads a whole table or index (a line "SCAN ..."), not only the rows its keys lead to ("SEARCH").
bool ScansWhole(const QStringList &plan);
