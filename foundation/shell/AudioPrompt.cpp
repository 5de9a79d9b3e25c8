/*
 * Resolves a prompt name to a wave file and plays it on the given output, after four checks made
 * in turn.
 */
#include "foundation/shell/AudioPrompt.h"

#include "foundation/settings/MyApp.h"

#include <QFileInfo>

AudioOutput::~AudioOutput() = default;

QString AudioPrompt::FileOf(const QString &name)
{
    return MyApp::AppPath() + QStringLiteral("Audio/") + name + QStringLiteral(".wav");
}

void AudioPrompt::Play(AudioOutput &output, const QString &name)
{
    if (!MyApp::UseAudio())
        return;
    const QString file = FileOf(name);
    // The file is checked before the device, so a missing file is reported even on a computer
    // without audio hardware.
    if (!QFileInfo(file).isFile()) {
        MyApp::ShowWarning(file + QStringLiteral("不存在！"));
        return;
    }
    if (!output.HasDevice())
        return;
    if (output.IsPlaying()) {
        MyApp::ShowWarning(QStringLiteral("请播放结束后再操作！"));
        return;
    }
    output.Play(file);
}
