/*
 * Plays each voice prompt through its own hidden, self-deleting window, and an alarm through one
 * looping player. Each TfrmPlayAudio counts itself in livePrompts from construction to
 * destruction, so Busy and PromptAudioOutput::IsPlaying report whether any prompt window is still
 * alive. A window frees itself with deleteLater at end of media, on invalid media or on a player
 * error. LoopAudioOutput owns its player and output and keeps them across repeated Play and Stop
 * calls.
 */
#include "foundation/shell/forms/PlayAudio.h"

#include "foundation/settings/Mylog.h"

#include <QAudioDevice>  // before QAudioOutput, which only declares it
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {
// Raised in the constructor and lowered in the destructor; Busy only reads it.
int livePrompts = 0;

bool hasOutputDevice()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
}  // namespace

TfrmPlayAudio::TfrmPlayAudio(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmPlayAudio"));
    setWindowTitle(QStringLiteral("PlayAudio"));
    // The window never appears on screen; it only owns the player and carries the deleteLater
    // lifetime.
    setAttribute(Qt::WA_DontShowOnScreen);
    ++livePrompts;
    MediaPlayer1 = new QMediaPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    audio_ = new QAudioOutput(this);
    MediaPlayer1->setAudioOutput(audio_);
    // The prompt window lives until its prompt has played or failed.
    connect(MediaPlayer1, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            deleteLater();
    });
    connect(MediaPlayer1, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        Mylog::WriteQuietly(text, QStringLiteral("PlayAudio"));
        deleteLater();
    });
}

TfrmPlayAudio::~TfrmPlayAudio()
{
    --livePrompts;
}

bool TfrmPlayAudio::Busy()
{
    return livePrompts > 0;
}

void TfrmPlayAudio::Start(const QString &file)
{
    // The window stays alive, and Busy stays true, until the player reports end of media, invalid
    // media or an error.
    MediaPlayer1->setSource(QUrl::fromLocalFile(file));
    MediaPlayer1->play();
}

void TfrmPlayAudio::PlayAudioPrompt(QWidget *owner, const QString &name)
{
    // The output object lives only for this call; each prompt it starts becomes a new window under
    // owner.
    PromptAudioOutput output(owner);
    AudioPrompt::Play(output, name);
}

bool PromptAudioOutput::HasDevice() const
{
    return hasOutputDevice();
}

bool PromptAudioOutput::IsPlaying() const
{
    return TfrmPlayAudio::Busy();
}

void PromptAudioOutput::Play(const QString &file)
{
    (new TfrmPlayAudio(owner_))->Start(file);
}

LoopAudioOutput::LoopAudioOutput() : player_(new QMediaPlayer), audio_(new QAudioOutput)
{
    player_->setAudioOutput(audio_);
    // Loops without end: the alarm keeps sounding until Stop.
    player_->setLoops(QMediaPlayer::Infinite);
}

LoopAudioOutput::~LoopAudioOutput()
{
    delete player_;
    delete audio_;
}

bool LoopAudioOutput::HasDevice() const
{
    return hasOutputDevice();
}

bool LoopAudioOutput::IsPlaying() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

void LoopAudioOutput::Play(const QString &file)
{
    // The source is set only when it changes, so the same file is not reloaded and simply plays
    // again.
    if (player_->source() != QUrl::fromLocalFile(file))
        player_->setSource(QUrl::fromLocalFile(file));
    player_->play();
}

void LoopAudioOutput::Stop()
{
    player_->stop();
}
