#pragma once
// Makes a program folder whose database has grown to a given size, for the benchmarks of the data module.
#include <QString>

namespace BenchDatabase {
// Lays out a program folder in `folder` and fills its database with result-like rows (texts, numbers, an index)
// until the file holds about sizeMB megabytes; every tenth row is then deleted so that compaction has free pages
// to reclaim. An existing database of at least that size is kept. Throws std::runtime_error on failure.
void Make(const QString &folder, qint64 sizeMB);
// Lays out a program folder whose small database has a third of its pages free, so that the start compacts it; its
// table T_BenchFree (Filler) takes further rows. Throws std::runtime_error on failure.
void MakeReclaimable(const QString &folder);
}  // namespace BenchDatabase
