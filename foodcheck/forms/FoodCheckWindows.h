#pragma once
// Registers the show routines of the food-check windows with the window registry, so that the main window and
// the windows of other subsystems open them without linking them:
//   WindowKind::CheckOthersResult [isEdit, foodCheckID, resultEditable], none given: (false, "", true);
//   WindowKind::CheckOthersResultPrefilled [sampleName, checkDate, billNo, checkProject, resultValue, unit,
//     standardValue, verdictText];
//   WindowKind::CheckMeatResult [isEdit, foodCheckID, valueEditable], none given: (false, "", true);
//   WindowKind::GCCheck [isEdit, foodCheckID], none given: (false, "");
//   WindowKind::GCCheckWithResults [results (QList<GCHandedResult>), pictureFile].
// Each returns true when the dialog closed by a save. Besides, returning nothing:
//   WindowKind::QueryCheckProxy, the entrustment query, and WindowKind::SampleReg, the sample registration sheet.
// Returning the window: WindowKind::QueryGCCheck [], the qualitative/quantitative query;
//   WindowKind::QueryCheckOthers [clenbuterol mode], a new other-methods query; WindowKind::QueryStatDaily [], the
//   daily check reports' query. WindowKind::StatDaily [isEdit, statDailyID] (none given: a new report) returns true
//   when saved.
// It also gives the other-method and qualitative/quantitative entries their template picker (the check templates).

void RegisterFoodCheckWindows();
