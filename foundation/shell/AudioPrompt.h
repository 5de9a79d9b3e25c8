#pragma once
// Voice prompts: wave files "Audio/<name>.wav" of the program folder, played on an audio output that the program
// gives (QtMultimedia) and a test replaces with a recorder.
#include <QString>

class AudioOutput
{
public:
    virtual ~AudioOutput();
    // False where the computer has no audio device: nothing is played and nothing is said.
    virtual bool HasDevice() const = 0;
    virtual bool IsPlaying() const = 0;
    // Starts playing the file and returns at once.
    virtual void Play(const QString &file) = 0;
    virtual void Stop() = 0;
};

namespace AudioPrompt {
// The program folder + "Audio/" + name + ".wav".
QString FileOf(const QString &name);
// Plays the prompt of that name: silent when voice prompts are off ([SystemOptions] UseAudio) or there is no audio
// device; a missing file is reported ("<file>不存在！") and a prompt asked for while another plays is refused
// ("请播放结束后再操作！").
void Play(AudioOutput &output, const QString &name);
}  // namespace AudioPrompt
