/*
 * Provides the camera behind CreateCamera: a test factory's when one is installed, else QtCamera
 * over Qt Multimedia. QtCamera routes its QCamera through a capture session into a video sink. It
 * converts each sink frame to a QImage and emits frameChanged for the non-null ones. open and
 * setFormat rebuild the QCamera, and close drops it together with the last frame.
 */
#include "ui/masterdata/camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace syt::ui {

namespace {

CameraFactory& factory()
{
    static CameraFactory f;
    return f;
}

class QtCamera : public Camera {
public:
    QtCamera()
    {
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            m_frame = f.toImage();
            if (!m_frame.isNull())
                Q_EMIT frameChanged(m_frame);
        });
    }
    ~QtCamera() override { close(); }

    bool open(int device) override
    {
        close();
        // The device is remembered before the range check, so device() and formats() follow the
        // last request even when it failed.
        m_device = device;
        const QList<QCameraDevice> all = QMediaDevices::videoInputs();
        if (device < 0 || device >= all.size())
            return false;
        m_camera = std::make_unique<QCamera>(all[device]);
        // A format index outside the device's list, -1 included, leaves the camera on its own
        // default format.
        if (m_format >= 0 && m_format < all[device].videoFormats().size())
            m_camera->setCameraFormat(all[device].videoFormats()[m_format]);
        m_session.setCamera(m_camera.get());
        m_camera->start();
        // An error already reported after start() makes open fail and closes the camera again.
        if (m_camera->error() != QCamera::NoError) {
            close();
            return false;
        }
        return true;
    }
    void close() override
    {
        if (m_camera) {
            m_camera->stop();
            m_session.setCamera(nullptr);
            m_camera.reset();
        }
        m_frame = QImage();
    }
    bool isOpen() const override { return m_camera && m_camera->isActive(); }
    int device() const override { return m_device; }
    // A frame kept from before the camera stopped is not handed out once the camera is inactive.
    QImage frame() const override { return isOpen() ? m_frame : QImage(); }
    QStringList devices() const override
    {
        QStringList out;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            out << d.description();
        return out;
    }
    QStringList formats() const override
    {
        QStringList out;
        const QList<QCameraDevice> all = QMediaDevices::videoInputs();
        if (m_device < 0 || m_device >= all.size())
            return out;
        for (const QCameraFormat& f : all[m_device].videoFormats())
            out << QStringLiteral("%1x%2 %3帧/秒 %4")
                       .arg(f.resolution().width())
                       .arg(f.resolution().height())
                       .arg(f.maxFrameRate(), 0, 'f', 0)
                       .arg(QVideoFrameFormat::pixelFormatToString(f.pixelFormat()));
        return out;
    }
    int format() const override { return m_format; }
    void setFormat(int index) override
    {
        m_format = index;
        // Reopens the current device so the new format takes effect. When no camera is open, the
        // index only waits for the next open.
        if (m_camera)
            open(m_device);
    }

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    QImage m_frame;
    int m_device = -1;
    int m_format = -1;
};

}  // namespace

std::unique_ptr<Camera> CreateCamera()
{
    if (factory())
        return factory()();
    return std::make_unique<QtCamera>();
}

CameraFactory SetCameraFactory(CameraFactory f)
{
    // The old factory is moved out before the new one is stored, so handing back an empty factory
    // restores QtCamera.
    CameraFactory old = std::move(factory());
    factory() = std::move(f);
    return old;
}

}  // namespace syt::ui
