// The allocator set-up: where the system gives huge pages on request, the heap lies in them, and
// the restart that takes the setting is invisible: the program keeps its arguments and its name in
// the process list, and what it starts gets the environment it was started with. A setting the
// user gave is left alone. Once freed memory went back, the system cannot gather the heap into
// huge pages again behind the program's back; new data gets huge pages again.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The system's setting for huge pages: "always", "madvise" (on request) or "never"; "none" in the
// address sanitizer's build, whose allocator maps memory its own way.
std::string hugePagesMode() {
#if defined(__SANITIZE_ADDRESS__)
    return "none";
#else
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    for (const char* mode : {"always", "madvise"})
        if (modes.find(std::string("[") + mode + "]") != std::string::npos)
            return mode;
    return "never";
#endif
}

struct Case {
    const char* tunables; // in the environment the probe starts with; null: none
    const char* preload;  // a library preloaded into it, as a memory checker is; null: none
    bool hugePages;       // whether its heap lies in huge pages where the system offers them
};

TEST(Allocator, HugePagesForNewDataNoneGatheredAfterAReturnProgramAsStarted) {
    const Case cases[] = {
        {nullptr, nullptr, true},
        {"glibc.malloc.perturb=0", nullptr, true},
        {"glibc.malloc.hugetlb=0", nullptr, false},
        // A tool preloaded into the program would not follow a restart: there is none.
        {nullptr, "libc.so.6", false},
    };
    const QStringList arguments{QStringLiteral("one"), QStringLiteral("two words"),
                                QStringLiteral("--three=3")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tunables ? c.tunables : c.preload ? c.preload : "no tunables");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        environment.remove(QStringLiteral("LD_PRELOAD"));
        if (c.tunables)
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromUtf8(c.tunables));
        if (c.preload)
            environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(c.preload));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(SCATTERVIEW_ALLOCATORPROBE_PATH), arguments);
        ASSERT_TRUE(probe.waitForFinished(30000));
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
        ASSERT_GE(lines.size(), 7);
        EXPECT_EQ(lines[0].toStdString(), arguments.join(' ').toStdString());
        EXPECT_EQ(lines[1].toStdString(), c.tunables ? c.tunables : "-");
        EXPECT_EQ(lines[2].toStdString(), "gone");
        // The kernel keeps the first 15 bytes of a process's name.
        EXPECT_EQ(lines[3].toStdString(), std::string("scatterview-allocatorprobe").substr(0, 15));
        // Without the request only a system that gives huge pages always has any in the heap.
        const long filled = lines[4].toLong(), gatherable = lines[5].toLong(),
                   refilled = lines[6].toLong();
        const std::string mode = hugePagesMode();
        if (c.hugePages && (mode == "always" || mode == "madvise")) {
            EXPECT_GE(filled, 48 * 1024) << "KiB of 64 MiB filled";
            EXPECT_GE(refilled, 40 * 1024) << "KiB of 64 MiB filled again, after the return";
        } else if (mode != "always") {
            EXPECT_EQ(filled, 0);
            EXPECT_EQ(refilled, 0);
        }
        EXPECT_EQ(gatherable, 0) << "KiB of the heap left after the return";
    }
}

} // namespace
