/*
 * Counts live workers in a process-wide atomic and deletes each worker once its thread has
 * finished.
 */
#include "exchange/DownloadThread.h"

#include <atomic>

namespace {
std::atomic_int alive{0};
}

DownloadThread::DownloadThread(QObject *parent)
    : QThread(parent)
{
    ++alive;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

DownloadThread::~DownloadThread()
{
    --alive;
}

int DownloadThread::Alive()
{
    return alive.load();
}
