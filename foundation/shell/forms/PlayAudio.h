#pragma once
// Voice prompts on QtMultimedia: a hidden carrier of a media player, one per prompt, freed when the prompt has
// played (or failed to play).
#include "foundation/shell/AudioPrompt.h"

#include <QWidget>

class QAudioOutput;
class QMediaPlayer;

class TfrmPlayAudio : public QWidget
{
    Q_OBJECT
public:
    // Plays the prompt "Audio/<name>.wav" of the program folder (see AudioPrompt::Play for when it stays silent).
    static void PlayAudioPrompt(QWidget *owner, const QString &name);

    explicit TfrmPlayAudio(QWidget *owner);
    ~TfrmPlayAudio() override;

    QMediaPlayer *MediaPlayer1 = nullptr;

    // True while any prompt window exists, i.e. a prompt is playing.
    static bool Busy();
    void Start(const QString &file);

private:
    QAudioOutput *audio_ = nullptr;
};

// The program's audio output: prompts each get a TfrmPlayAudio; HasDevice asks QtMultimedia for an output device.
class PromptAudioOutput : public AudioOutput
{
public:
    explicit PromptAudioOutput(QWidget *owner) : owner_(owner) {}
    bool HasDevice() const override;
    bool IsPlaying() const override;
    void Play(const QString &file) override;
    void Stop() override {}

private:
    QWidget *owner_;
};

// A looping player for one sound file (the timer panel's alarm).
class LoopAudioOutput : public AudioOutput
{
public:
    LoopAudioOutput();
    ~LoopAudioOutput() override;
    bool HasDevice() const override;
    bool IsPlaying() const override;
    void Play(const QString &file) override;
    void Stop() override;

private:
    QMediaPlayer *player_;
    QAudioOutput *audio_;
};
