/*
 * Plays the till's sounds in two independent ways. Phrases, amounts and sale read-outs go through
 * a ClipPlayer. QtClipPlayer reads PCM WAVE clips, joins clips of one format into a single buffer
 * with silence between groups, and plays it while blocking. SpeakSale queues read-outs for
 * ReadoutWorker's own thread so the caller does not wait. Time announcements and the message sound
 * use a 31-entry clip queue and a MediaPlayer: StartQueue plays entry 0, and each PlayNextClip
 * call plays the next entry until an empty one.
 */
#include "devices/voice.h"

#include "core/data/apppaths.h"
#include "core/data/inifile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>

namespace syt::devices {

namespace {

// The samples of a PCM WAVE file and their format.
struct Wave {
    QAudioFormat format;
    QByteArray data;
};

// Accepts only uncompressed PCM with 8- or 16-bit samples. Chunks are walked by their
// little-endian sizes, and a chunk running past the file end stops the walk, keeping what was
// already read.
std::optional<Wave> ReadWave(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return std::nullopt;
    Wave w;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= all.size()) {
        const QByteArray id = all.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + at + 4);
        const qsizetype body = at + 8;
        if (body + qsizetype(size) > all.size())
            break;
        // In the fmt body, offset 0 is the format tag (1 for PCM), 2 the channel count, 4 the
        // sample rate and 14 the bits per sample.
        if (id == "fmt " && size >= 16) {
            const auto* d = reinterpret_cast<const uchar*>(all.constData() + body);
            const int pcm = qFromLittleEndian<quint16>(d);
            const int bits = qFromLittleEndian<quint16>(d + 14);
            if (pcm != 1 || (bits != 8 && bits != 16))
                return std::nullopt;
            w.format.setChannelCount(qFromLittleEndian<quint16>(d + 2));
            w.format.setSampleRate(int(qFromLittleEndian<quint32>(d + 4)));
            w.format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
            haveFormat = true;
        } else if (id == "data") {
            w.data = all.mid(body, size);
        }
        // Chunks are padded to even length: a chunk of size 5 whose body starts at 20 is followed
        // by the next chunk at 26.
        at = body + qsizetype(size) + (size & 1);
    }
    // A file without a fmt chunk, or with no sample data, gives nullopt, and callers skip the
    // clip.
    if (!haveFormat || !w.format.isValid() || w.data.isEmpty())
        return std::nullopt;
    return w;
}

// Plays samples to the end, blocking the calling thread (a local event loop sees the end).
void PlaySamples(const QAudioFormat& format, QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State s) {
        if (s == QAudio::IdleState || s == QAudio::StoppedState)
            loop.quit();
    });
    // A sound that never reports its end must not hold the voice for ever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // durationForBytes gives microseconds. The guard allows the clip's length in milliseconds plus
    // 3 s, so a 1 s clip is cut off after at most 4000 ms.
    guard.start(int(format.durationForBytes(qint32(data.size())) / 1000) + 3000);
    sink.start(&buffer);
    // If the sink did not start, the loop is skipped and the function returns at once.
    if (sink.error() == QAudio::NoError && sink.state() == QAudio::ActiveState)
        loop.exec();
    sink.stop();
}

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
    // The lock pairs with SetClipPlayer. The returned shared_ptr copy keeps a queued read-out's
    // player alive after it is replaced.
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
        // The thread starts on the first enqueue, and a post routine is registered to stop it when
        // the application object goes away.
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
        // True once the queue is empty and nothing is playing; false if that does not happen
        // within timeoutMs.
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
            // Pending read-outs are dropped; one already playing finishes before wait returns.
            w.m_queue.clear();
            w.m_changed.notify_all();
        }
        if (w.m_thread) {
            w.m_thread->wait();
            delete w.m_thread;
            w.m_thread = nullptr;
        }
        // With m_thread null and m_stopping cleared, a later enqueue starts a fresh thread.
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
                // m_busy is set under the same lock as the pop, so waitIdle never sees an idle
                // worker while this read-out has yet to play.
                m_busy = true;
            }
            // Playing happens outside the lock so enqueue and waitIdle are not held up for the
            // sound's length; groups are separated by 100 ms.
            r.player->PlayGroups(r.groups, 100);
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
    // Full clip paths; the first empty entry ends the queue.
    std::array<QString, 31> entries;
    // Index of the entry PlayNextClip plays next.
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
    if (!InstalledMediaPlayer()) {
        InstalledMediaPlayer() = std::make_shared<QtMediaPlayer>();
        // Its stream and timer go with the application object, not after it.
        qAddPostRoutine([] { InstalledMediaPlayer().reset(); });
    }
    return *InstalledMediaPlayer();
}

void StartQueue()
{
    ClipQueueState& q = Queue();
    // Entry 0 plays now and pos moves to 1, so the next PlayNextClip picks entry 1.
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
    PlayGroups({{name}}, 0);
}

void QtClipPlayer::PlayWaves(const QStringList& names)
{
    PlayGroups({names}, 0);
}

void QtClipPlayer::PlayGroups(const QList<QStringList>& groups, int pauseMs)
{
    // One sound for the whole: the words run on, and the pauses are exact.
    std::optional<Wave> joined;
    // Example with pauseMs 100, mono 16-bit 8000 Hz clips and groups {a,b},{c}: the buffer holds
    // a, b, 1600 bytes of silence, then c.
    for (int g = 0; g < groups.size(); ++g) {
        for (const QString& name : groups[g]) {
            std::optional<Wave> w =
                ReadWave(AppPaths::soundDir() + QStringLiteral("voice/") + name.toLower() + QStringLiteral(".wav"));
            if (!w)
                continue;  // a missing clip is left out
            // A clip of another format cannot be appended, so what was gathered so far plays first
            // and the new clip starts a fresh buffer.
            if (joined && joined->format != w->format) {
                PlaySamples(joined->format, joined->data);
                joined.reset();
            }
            if (!joined) {
                joined = std::move(w);
                continue;
            }
            // Silence goes only before the first clip of a later group. The byte 0x80 is silence
            // for unsigned 8-bit samples, and zero for signed 16-bit ones.
            if (g > 0 && &name == &groups[g].first() && pauseMs > 0) {
                const qint32 silence = joined->format.bytesForDuration(qint64(pauseMs) * 1000);
                joined->data += QByteArray(silence, joined->format.sampleFormat() == QAudioFormat::UInt8 ? '\x80' : '\0');
            }
            joined->data += w->data;
        }
    }
    if (joined)
        PlaySamples(joined->format, joined->data);
}

void RecordingClipPlayer::PlayWave(const QString& name)
{
    // The mutex lets played() read the list from another thread while clips are being recorded.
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
    CurrentClipPlayer()->PlayWaves(pos::SpokenAmountClips(decimals, voice, amount));
}

void SpeakSale(const QString& paid, const QString& change)
{
    Readout r;
    // Paid and change are trimmed before SaleReadout turns them, with the read-out settings from
    // Config(), into clip groups; no groups means nothing to say.
    r.groups = pos::SaleReadout(pos::ReadReadoutSettings(Config()), paid.trimmed(), change.trimmed());
    if (r.groups.isEmpty())
        return;
    r.player = CurrentClipPlayer();
    // Only the Qt player is skipped on a machine without audio outputs; an installed test player
    // still receives the read-out.
    if (std::dynamic_pointer_cast<QtClipPlayer>(r.player) && !HasSoundDevice())
        return;  // nobody would hear it
    ReadoutWorker::instance().enqueue(std::move(r));
}

bool WaitForReadouts(int timeoutMs)
{
    return ReadoutWorker::instance().waitIdle(timeoutMs);
}

// One open stream: clips are written behind each other, so they play in order and never
// overlap, and the next clip is taken as soon as the stream has this one.
struct QtMediaPlayer::Sound {
    QAudioFormat format;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* io = nullptr;
    QByteArray pending;
    QTimer feeder;

    void feed()
    {
        // Writes only as much as the sink has room for. The rest is retried by a single-shot 20 ms
        // timer until pending is empty.
        while (!pending.isEmpty() && sink->bytesFree() > 0) {
            const qint64 n = io->write(pending.constData(), std::min<qint64>(sink->bytesFree(), pending.size()));
            if (n <= 0)
                break;
            pending.remove(0, n);
        }
        if (!pending.isEmpty())
            feeder.start(20);
    }
};

QtMediaPlayer::QtMediaPlayer() = default;
QtMediaPlayer::~QtMediaPlayer() = default;

void QtMediaPlayer::play(const QString& path)
{
    // A missing clip or a machine without sound skips the clip; the queue goes on.
    if (path.isEmpty() || !HasSoundDevice())
        return;
    std::optional<Wave> w = ReadWave(path);
    if (!w)
        return;
    // The open stream is reused for a clip of the same format, so clips queue behind each other; a
    // new format replaces the Sound and its sink.
    if (!m_sound || m_sound->format != w->format || !m_sound->io) {
        m_sound = std::make_unique<Sound>();
        m_sound->format = w->format;
        m_sound->sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), w->format);
        m_sound->io = m_sound->sink->start();
        m_sound->feeder.setSingleShot(true);
        // The slot holds a raw pointer to this Sound. The timer is a member of that Sound, so it
        // goes away with it.
        QObject::connect(&m_sound->feeder, &QTimer::timeout, [s = m_sound.get()] { s->feed(); });
        if (!m_sound->io) {
            m_sound.reset();
            return;
        }
    }
    m_sound->pending += w->data;
    m_sound->feed();
}

bool QtMediaPlayer::isStopped() const
{
    // Stopped means every byte has been handed to the sink; the last clip may still be sounding.
    return !m_sound || m_sound->pending.isEmpty();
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
    // Entries 0 to 6 are cleared and refilled with at most seven time clips, each prefixed with
    // the sound folder, and the first empty entry ends the queue.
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
    // Clearing entry 1 leaves the message clip alone in the queue, so a PlayNextClip after it does
    // nothing.
    for (int i = 0; i <= 2; ++i)
        q.entries[size_t(i)].clear();
    q.entries[0] = AppPaths::soundDir() + pos::MessageSoundClip();
    StartQueue();
}

void PlayNextClip()
{
    ClipQueueState& q = Queue();
    // Out of range or at an empty entry, the queue is over: nothing plays and pos stays put.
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
    // Lists entries up to the first empty one, the clips the queue holds from its start.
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
