#include "devices/voice.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>

namespace syt::devices {

namespace {

std::mutex& PlayerMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<ClipPlayer>& InstalledClipPlayer()
{
    static std::shared_ptr<ClipPlayer> p;
    return p;
}

std::shared_ptr<ClipPlayer> CurrentClipPlayer()
{
    std::lock_guard<std::mutex> lock(PlayerMutex());
    if (!InstalledClipPlayer())
        InstalledClipPlayer() = std::make_shared<QtClipPlayer>();
    return InstalledClipPlayer();
}

// One read-out: its clips, worked out when the sale was posted, and the player to use.
struct Readout {
    QList<QStringList> groups;
    std::shared_ptr<ClipPlayer> player;
};

// Speaks read-outs one after another on a thread of its own, which lives until the
// application object goes away.
class ReadoutWorker {
public:
    static ReadoutWorker& instance()
    {
        static ReadoutWorker w;
        return w;
    }

    void enqueue(Readout r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread) {
            m_thread = QThread::create([this] { run(); });
            m_thread->start();
            qAddPostRoutine(&ReadoutWorker::shutdown);
        }
        m_queue.push_back(std::move(r));
        m_changed.notify_all();
    }

    bool waitIdle(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_queue.empty() && !m_busy; });
    }

private:
    static void shutdown()
    {
        ReadoutWorker& w = instance();
        {
            std::lock_guard<std::mutex> lock(w.m_mutex);
            w.m_stopping = true;
            w.m_queue.clear();
            w.m_changed.notify_all();
        }
        if (w.m_thread) {
            w.m_thread->wait();
            delete w.m_thread;
            w.m_thread = nullptr;
        }
        w.m_stopping = false;
    }

    void run()
    {
        for (;;) {
            Readout r;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                r = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
            }
            for (int g = 0; g < r.groups.size(); ++g) {
                if (g > 0)
                    QThread::msleep(100);
                for (const QString& clip : r.groups[g])
                    r.player->PlayWave(clip);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Readout> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    QThread* m_thread = nullptr;
};

// The clip queue of the main window: 31 entries, an empty one ends it.
struct ClipQueueState {
    std::array<QString, 31> entries;
    int pos = 0;
};

ClipQueueState& Queue()
{
    static ClipQueueState q;
    return q;
}

std::shared_ptr<MediaPlayer>& InstalledMediaPlayer()
{
    static std::shared_ptr<MediaPlayer> p;
    return p;
}

MediaPlayer& CurrentMediaPlayer()
{
    if (!InstalledMediaPlayer())
        InstalledMediaPlayer() = std::make_shared<QtMediaPlayer>();
    return *InstalledMediaPlayer();
}

void StartQueue()
{
    ClipQueueState& q = Queue();
    CurrentMediaPlayer().play(q.entries[0]);
    q.pos = 1;
}

}  // namespace

bool HasSoundDevice()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void QtClipPlayer::PlayWave(const QString& name)
{
    const QString path = AppPaths::soundDir() + QStringLiteral("voice/") + name.toLower() + QStringLiteral(".wav");
    if (!QFile::exists(path))
        return;
    QSoundEffect effect;
    QEventLoop loop;
    QTimer guard;  // a clip that never reports its end must not hold the voice forever
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Ready)
            effect.play();
        else if (effect.status() == QSoundEffect::Error)
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    effect.setSource(QUrl::fromLocalFile(path));
    if (effect.status() == QSoundEffect::Ready)
        effect.play();
    else if (effect.status() == QSoundEffect::Error)
        return;
    guard.start(10000);
    loop.exec();
}

void RecordingClipPlayer::PlayWave(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_played << name;
}

QStringList RecordingClipPlayer::played() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_played;
}

std::shared_ptr<ClipPlayer> SetClipPlayer(std::shared_ptr<ClipPlayer> player)
{
    std::lock_guard<std::mutex> lock(PlayerMutex());
    std::shared_ptr<ClipPlayer> previous = std::move(InstalledClipPlayer());
    InstalledClipPlayer() = std::move(player);
    return previous;
}

void PlayPhrase(const QString& name, pos::Voice voice)
{
    CurrentClipPlayer()->PlayWave(pos::PhraseClip(name, voice));
}

void SpeakAmount(int decimals, pos::Voice voice, float amount)
{
    const std::shared_ptr<ClipPlayer> player = CurrentClipPlayer();
    for (const QString& clip : pos::SpokenAmountClips(decimals, voice, amount))
        player->PlayWave(clip);
}

void SpeakSale(const QString& paid, const QString& change)
{
    Readout r;
    r.groups = pos::SaleReadout(pos::ReadReadoutSettings(Config()), paid.trimmed(), change.trimmed());
    if (r.groups.isEmpty())
        return;
    r.player = CurrentClipPlayer();
    if (std::dynamic_pointer_cast<QtClipPlayer>(r.player) && !HasSoundDevice())
        return;  // nobody would hear it
    ReadoutWorker::instance().enqueue(std::move(r));
}

bool WaitForReadouts(int timeoutMs)
{
    return ReadoutWorker::instance().waitIdle(timeoutMs);
}

struct QtMediaPlayer::Parts {
    QAudioOutput output;
    QMediaPlayer player;
    Parts() { player.setAudioOutput(&output); }
};

QtMediaPlayer::QtMediaPlayer() = default;
QtMediaPlayer::~QtMediaPlayer() = default;

void QtMediaPlayer::play(const QString& path)
{
    // A missing clip or a machine without sound skips the clip; the queue goes on.
    if (path.isEmpty() || !QFile::exists(path) || !HasSoundDevice())
        return;
    if (!m_parts)
        m_parts = std::make_unique<Parts>();
    m_parts->player.setSource(QUrl::fromLocalFile(path));
    m_parts->player.play();
}

bool QtMediaPlayer::isStopped() const
{
    return !m_parts || m_parts->player.playbackState() == QMediaPlayer::StoppedState;
}

std::shared_ptr<MediaPlayer> SetMediaPlayer(std::shared_ptr<MediaPlayer> player)
{
    std::shared_ptr<MediaPlayer> previous = std::move(InstalledMediaPlayer());
    InstalledMediaPlayer() = std::move(player);
    return previous;
}

void SpeakTime(QTime now)
{
    ClipQueueState& q = Queue();
    for (int i = 0; i <= 6; ++i)
        q.entries[size_t(i)].clear();
    const QStringList clips = pos::SpokenTimeClips(now.hour(), now.minute());
    for (int i = 0; i < clips.size() && i <= 6; ++i)
        q.entries[size_t(i)] = AppPaths::soundDir() + clips[i];
    StartQueue();
}

void PlayMessageSound()
{
    ClipQueueState& q = Queue();
    for (int i = 0; i <= 2; ++i)
        q.entries[size_t(i)].clear();
    q.entries[0] = AppPaths::soundDir() + pos::MessageSoundClip();
    StartQueue();
}

void PlayNextClip()
{
    ClipQueueState& q = Queue();
    if (q.pos < 0 || q.pos >= int(q.entries.size()) || q.entries[size_t(q.pos)].isEmpty())
        return;
    CurrentMediaPlayer().play(q.entries[size_t(q.pos)]);
    ++q.pos;
}

bool MediaPlayerStopped()
{
    return CurrentMediaPlayer().isStopped();
}

QStringList ClipQueueEntries()
{
    QStringList out;
    for (const QString& e : Queue().entries) {
        if (e.isEmpty())
            break;
        out << e;
    }
    return out;
}

int ClipQueuePos()
{
    return Queue().pos;
}

}  // namespace syt::devices
