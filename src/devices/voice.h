#pragma once
// The till's voice. Word clips (sound/voice/<name>.wav beside the program: "one" female,
// "mone" male) speak amounts; files of the sound folder speak the time and the chime.
// A machine without a sound device plays nothing and says nothing.
//
// After a sale is committed the till calls
//     SpeakSale(paidText, changeText);
// which reads config.ini [SALE] (YUNYIN, YUNYINNAN, YUNYINNV, YUNYINWEISHU) at once and
// queues the read-out; one worker speaks read-outs one after another, each with the
// amounts of its own sale. The till's one-second timer drives the clip queue:
//     SpeakTime();                                  // 报时
//     PlayMessageSound();                           // a reminder is due
//     if (MediaPlayerStopped()) PlayNextClip();     // every tick
//
// Tests install a RecordingClipPlayer / RecordingMediaPlayer (ScopedHook with
// SetClipPlayer / SetMediaPlayer) and wait with WaitForReadouts.

#include "core/pos/voiceclips.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QTime>
#include <memory>
#include <mutex>

namespace syt::devices {

// Plays one word clip by name and returns when it has finished (any thread).
// Whether this machine has a sound device to play on.
bool HasSoundDevice();

class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    virtual void PlayWave(const QString& name) = 0;
    // Clips said in one breath (an amount); one after the other unless a player joins them.
    virtual void PlayWaves(const QStringList& names)
    {
        for (const QString& n : names)
            PlayWave(n);
    }
    // A read-out: the groups one after the other with a pause between them.
    virtual void PlayGroups(const QList<QStringList>& groups, int pauseMs)
    {
        for (int g = 0; g < groups.size(); ++g) {
            if (g > 0)
                QThread::msleep(unsigned(pauseMs));
            PlayWaves(groups[g]);
        }
    }
};

// Qt Multimedia: sound/voice/<lower-case name>.wav; nothing without a sound device or file.
// The clips of a read-out are joined and played as one sound: no gaps between the words.
class QtClipPlayer : public ClipPlayer {
public:
    void PlayWave(const QString& name) override;
    void PlayWaves(const QStringList& names) override;
    void PlayGroups(const QList<QStringList>& groups, int pauseMs) override;
};

class RecordingClipPlayer : public ClipPlayer {
public:
    void PlayWave(const QString& name) override;
    QStringList played() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_played;
};

std::shared_ptr<ClipPlayer> SetClipPlayer(std::shared_ptr<ClipPlayer> player);

// The word clips of a phrase or an amount, played in the calling thread.
void PlayPhrase(const QString& name, pos::Voice voice);
void SpeakAmount(int decimals, pos::Voice voice, float amount);

// Queues the read-out of one sale (received, then change) when config.ini switches it on.
void SpeakSale(const QString& paid, const QString& change);
// Tests: waits until every queued read-out has been spoken; false on time-out.
bool WaitForReadouts(int timeoutMs);

// Plays a file without waiting (UI thread) and says whether it is ready for the next one.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    virtual void play(const QString& path) = 0;
    virtual bool isStopped() const = 0;
};

// Qt Multimedia: WAVE files played one behind the other on one stream; a missing file or no
// sound device skips the file.
class QtMediaPlayer : public MediaPlayer {
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;
    void play(const QString& path) override;
    bool isStopped() const override;

private:
    struct Sound;
    std::unique_ptr<Sound> m_sound;
};

class RecordingMediaPlayer : public MediaPlayer {
public:
    void play(const QString& path) override { played << path; }
    bool isStopped() const override { return stopped; }
    QStringList played;
    bool stopped = true;
};

std::shared_ptr<MediaPlayer> SetMediaPlayer(std::shared_ptr<MediaPlayer> player);

// The clip queue: full paths of sound-folder files, played one per PlayNextClip.
void SpeakTime(QTime now = QTime::currentTime());
void PlayMessageSound();
void PlayNextClip();
bool MediaPlayerStopped();
// What the queue holds (entries up to the first empty one) and the next index.
QStringList ClipQueueEntries();
int ClipQueuePos();

}  // namespace syt::devices
