#pragma once
// An upload started from a query window (its send menu): the steps of QueryUpload, prepared on the window's worker
// (RunTask: the packages, with the rows written as progress and "取消"), then either the two-server
// window (second server on) or the first server's chunked upload with the window's gauge. Every end, the early ones
// too (no rows, no second station, the writer stopped, a cancel, a failure, another work of the window running),
// reaches the window's UploadFinished, so that sending is enabled again and the window may close. The sent mark is
// made beside the window, even when the window has gone meanwhile; the window's messages and refresh only while it
// exists.
#include "foodcheck/queries/QueryUpload.h"

#include <functional>

class TFrmQueryForm;

// Mode 1 refuses to run while the window lists no rows. reopen: the window's list refresh, after a success and
// after the two-server window.
void RunQueryUpload(TFrmQueryForm &window, const UploadKind &kind, int mode, const QueryCondition &current,
                    std::function<void()> reopen);
