// SPDX-License-Identifier: MIT
#pragma once

// The test store (slowstore.cpp) from a Qt test: a folder that can be made slow, then failing,
// while the test runs. A test whose target calls use_slow_store() in CMake:
//
//     SlowStore store;
//     if (!store.usable())
//         QSKIP(qPrintable(store.whyNotUsable()));
//     QVERIFY2(store.mount(temporary.path()), qPrintable(store.error()));
//     QVERIFY(store.set({{"delay_ms", "200"}}));           // from now on, every disk step waits
//     ... work in store.path() ...
//     QVERIFY(store.set({{"fail_ops", "fsync,rename"}}));  // from now on, those fail with EIO
//     QVERIFY(store.set({}));                               // the disk is well again
//
// The store is unmounted when the object goes (or by unmount()); the files stay in backing().
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

class SlowStore
{
public:
    using Settings = QList<QPair<QString, QString>>;

    SlowStore() = default;
    SlowStore(const SlowStore &) = delete;
    SlowStore &operator=(const SlowStore &) = delete;
    ~SlowStore() { unmount(); }

    // Empty where the store can be mounted here; otherwise why not, for QSKIP.
    static QString whyNotUsable()
    {
#ifndef SLOWSTORE_PATH
        return QStringLiteral("the test store was not built (libfuse3 was not found)");
#else
        if (::geteuid() != 0)
            return QStringLiteral("the test store needs root (to mount a FUSE file system)");
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            return QStringLiteral("the test store needs /dev/fuse, which this machine lacks");
        if (fusermountPath().isEmpty())
            return QStringLiteral("the test store needs fusermount3 (package fuse3)");
        return {};
#endif
    }
    static bool usable()
    {
        return whyNotUsable().isEmpty();
    }

    // Mounts a new backing folder in ROOT (ROOT/backing) at ROOT/store, with its control file
    // ROOT/store.control, and waits until it is mounted.
    bool mount(const QString &root)
    {
#ifndef SLOWSTORE_PATH
        Q_UNUSED(root)
        errorText = whyNotUsable();
        return false;
#else
        backingPath = root + QStringLiteral("/backing");
        mountPath = root + QStringLiteral("/store");
        controlPath = root + QStringLiteral("/store.control");
        if (!QDir().mkpath(backingPath) || !QDir().mkpath(mountPath) || !set({})) {
            errorText = QStringLiteral("cannot make the store's folders in ") + root;
            return false;
        }
        const dev_t before = deviceOf(mountPath);
        daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        daemon.start(QStringLiteral(SLOWSTORE_PATH),
                     {backingPath, mountPath, controlPath, QStringLiteral("-f")});
        if (!daemon.waitForStarted(10000)) {
            errorText = QStringLiteral("the test store did not start: ") + daemon.errorString();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (deviceOf(mountPath) == before) {
            if (daemon.state() == QProcess::NotRunning || waited.elapsed() > 20000) {
                errorText = QStringLiteral("the test store was not mounted at ") + mountPath;
                daemon.kill();
                daemon.waitForFinished(5000);
                return false;
            }
            QThread::msleep(20);
        }
        mounted = true;
        return true;
#endif
    }

    // Replaces every setting at once (see slowstore.cpp); an empty list: a plain pass-through.
    bool set(const Settings &settings)
    {
        QSaveFile control(controlPath);
        if (!control.open(QIODevice::WriteOnly))
            return false;
        for (const auto &setting : settings)
            control.write(
                (setting.first + QLatin1Char('=') + setting.second + QLatin1Char('\n')).toUtf8());
        return control.commit();
    }

    // Unmounts (waiting while a file in the store is still open) and waits for the store to end.
    bool unmount()
    {
        if (!mounted)
            return true;
        set({});
        const QString fusermount = fusermountPath();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (QProcess::execute(fusermount, {QStringLiteral("-u"), mountPath}) == 0) {
                mounted = false;
                break;
            }
            QThread::msleep(100);
        }
        if (mounted) {
            QProcess::execute(fusermount, {QStringLiteral("-uz"), mountPath});
            mounted = false;
        }
        return daemon.waitForFinished(20000);
    }

    QString path() const
    {
        return mountPath;
    }
    QString backing() const
    {
        return backingPath;
    }
    QString error() const
    {
        return errorText;
    }

private:
    static QString fusermountPath()
    {
        for (const char *folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
            const QString candidate = QString::fromLatin1(folder) + QStringLiteral("/fusermount3");
            if (QFileInfo(candidate).isExecutable())
                return candidate;
        }
        return {};
    }

    static dev_t deviceOf(const QString &path)
    {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
    }

    QProcess daemon;
    QString backingPath;
    QString mountPath;
    QString controlPath;
    QString errorText;
    bool mounted = false;
};
