// SPDX-License-Identifier: MIT
#pragma once

// What every test of files needs: bytes in and out, a folder's entries, a file's status and
// extended attributes, and the users that the tests act as.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable: " + file.errorString().toUtf8() + ">";
    return file.readAll();
}

// Every entry, hidden ones too, so that a leftover temporary file or copy shows.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline struct stat statOf(const QString &path)
{
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Every extended attribute that the process may read, the access control list among them.
inline QMap<QByteArray, QByteArray> attributesOf(const QString &path)
{
    QMap<QByteArray, QByteArray> attributes;
    const QByteArray native = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(native.constData(), names.data(), size_t(names.size()));
    if (size <= 0)
        return attributes;
    for (const QByteArray &name : names.left(int(size)).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t length =
            ::getxattr(native.constData(), name.constData(), value.data(), size_t(value.size()));
        attributes.insert(name, length < 0 ? QByteArray("<unreadable>") : value.left(int(length)));
    }
    return attributes;
}

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The ordinary user that tests run as when they are root, and a group it is a member of.
constexpr uid_t testUser = 4711;
constexpr gid_t testUserGroup = 4711;
constexpr gid_t sharedGroup = 4242;

// The command line that runs `program` as the test user, a member of the shared group.
inline QStringList asTestUser(const QString &program)
{
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(testUser),
            QStringLiteral("--regid=%1").arg(testUserGroup),
            QStringLiteral("--groups=%1").arg(sharedGroup), program};
}

struct ProcessResult
{
    QByteArray out;
    QByteArray err;
    int status = -1;
    bool crashed = false;
};

// What else a run of a program is given: settings added to its environment, bytes on its
// standard input, and a file for its standard output instead of a pipe.
struct ProcessOptions
{
    QMap<QString, QString> environment;
    QByteArray input;
    QString outputFile;
};

// Runs `command` (program first) in `folder` with a fixed locale and waits for it.
inline ProcessResult runProcess(const QStringList &command, const QString &folder,
                                const ProcessOptions &options,
                                const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", locale);
    for (auto setting = options.environment.cbegin(); setting != options.environment.cend();
         ++setting)
        environment.insert(setting.key(), setting.value());
    process.setProcessEnvironment(environment);
    if (!options.outputFile.isEmpty())
        process.setStandardOutputFile(options.outputFile);
    process.start(command.first(), command.mid(1));
    process.write(options.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(command.join(' ')));
    ProcessResult result;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.status = result.crashed ? -1 : process.exitCode();
    return result;
}

inline ProcessResult runProcess(const QStringList &command, const QString &folder,
                                const QString &locale = QStringLiteral("C.UTF-8"))
{
    return runProcess(command, folder, ProcessOptions(), locale);
}

// `command` with its address space limited to about 100 MB, far less than the files its tests
// give it; built with the sanitizers, which reserve terabytes of it, without the limit.
inline ProcessResult runInLittleMemory(const QStringList &command, const QString &folder)
{
#ifdef TESTS_SANITIZED
    return runProcess(command, folder);
#else
    return runProcess(QStringList{"sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$@\""} + command,
                      folder);
#endif
}
