// How long the settings and macro files take to read and write, on the shipped files.
// Usage: bench_files [SHIPPED_FOLDER]   (default: the build's shipped folder)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/FileIo.h"
#include "bench/BenchTable.h"
#include "macros/MacroFile.h"
#include "settings/SettingsFile.h"

#ifndef TRQ_SHIPPED_DIR
// Without a build-supplied folder, the shipped files are looked for in the current working
// directory.
#define TRQ_SHIPPED_DIR "."
#endif

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace trq;
    const fs::path shipped = argc > 1 ? argv[1] : TRQ_SHIPPED_DIR;
    const fs::path work = fs::temp_directory_path() / "trq-bench-files";
    // Clearing the folder first matters because copy_file with default options fails if config.ini
    // already exists from an earlier run.
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path config = work / "config.ini";
    fs::copy_file(shipped / "config.ini", config);

    settings::DeviceSettings s;
    constexpr int kRuns = 300;
    bench::PrintHeader("Settings and macro files (shipped config.ini, 12 full macros)");
    bench::PrintRow("LoadProfile", bench::TimeIt(kRuns, [&] {
                        // Every timed call works on profile 3 of the copied file and fills the
                        // same settings object that the save then writes back.
                        settings::LoadProfile(config, 3, false, base::Language::English, s);
                    }));
    bench::PrintRow("SaveProfile", bench::TimeIt(kRuns, [&] {
                        // Bumping fireTime gives each save a different value to write, so no run
                        // repeats the one before it.
                        ++s.fireTime;
                        settings::SaveProfile(config, 3, s);
                    }));
    bench::PrintRow("LoadProfile + SaveProfile", bench::TimeIt(kRuns, [&] {
                        settings::LoadProfile(config, 3, false, base::Language::English, s);
                        settings::SaveProfile(config, 3, s);
                    }));

    macros::UserMacroTable table;
    // Every record is filled to its full step count. Step k gets the key pair {4 + k % 26, 1 + k %
    // 2} and a delay of 30 + k; for example, k = 27 gives {5, 2} and 57.
    for (int i = 0; i < macros::kUserMacroCapacity; ++i) {
        macros::MacroRecord& r = table.records[i];
        r = macros::EmptyMacro();
        macros::SetMacroName(r, u"Benchmark macro");
        r.stepCount = 254;
        for (int k = 0; k < macros::kMaxSteps; ++k) {
            r.keys[k] = {static_cast<std::uint8_t>(4 + k % 26),
                         static_cast<std::uint8_t>(1 + k % 2)};
            macros::SetStepDelay(r, k, static_cast<std::uint16_t>(30 + k));
        }
    }
    // Setting the count to the capacity makes save and load handle all records, not just the
    // first.
    table.macroCount = macros::kUserMacroCapacity;
    const fs::path macroFile = work / "Macro_EN.dat";
    base::SilentNotifier quiet;
    bench::PrintRow("SaveUserMacros (12 macros)",
                    bench::TimeIt(kRuns, [&] { macros::SaveUserMacros(macroFile, table); }));
    bench::PrintRow("LoadUserMacros (12 macros)", bench::TimeIt(kRuns, [&] {
                        macros::LoadUserMacros(macroFile, table, quiet, base::Language::English);
                    }));
    std::printf("\nmacro file size: %ju bytes\n",
                static_cast<std::uintmax_t>(fs::file_size(macroFile)));

    // The largest file the program reads, made of the shortest lines: what a wrong file costs.
    // A quarter of it beside it shows whether the time grows with the size alone (target:
    // 4 MiB of empty lines in 20 ms).
    const auto timeLoad = [&](const std::string& name, const std::string& bytes) {
        const fs::path file = work / "large.ini";
        // Binary mode keeps the newlines untranslated, so the file is exactly bytes.size() long.
        // Each call overwrites the file left by the one before.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const bench::Timing t = bench::TimeIt(
            5, [&] { settings::LoadProfile(file, 3, false, base::Language::English, s); });
        bench::PrintRow(name, t);
        return t;
    };
    constexpr std::size_t kMaxBytes = base::kMaxFileBytes;
    bench::PrintHeader("Largest files read (LoadProfile)");
    const bench::Timing quarter =
        timeLoad("1 MiB of empty lines", std::string(kMaxBytes / 4, '\n'));
    const bench::Timing whole = timeLoad("4 MiB of empty lines", std::string(kMaxBytes, '\n'));
    // The medians are in microseconds, so dividing by 1000 gives milliseconds. Linear growth shows
    // as the 1 MiB time being about a quarter of the 4 MiB time.
    bench::PrintSummary(
        "reading 4 MiB of empty lines (median)", bench::Figure(whole.medianUs / 1000.0, "ms"),
        "1 MiB " + bench::Figure(quarter.medianUs / 1000.0, "ms") + " (linear: a quarter)",
        "<= 20 ms");
    std::string keys = "[Config3]\n";
    // The 16-byte margin stays ahead of any line this loop appends, so the file never passes
    // kMaxBytes.
    for (int i = 0; keys.size() + 16 < kMaxBytes; ++i)
        keys += "k" + std::to_string(i) + "=1\n";
    timeLoad("4 MiB of keys in the profile's section", keys);
    fs::remove_all(work);
    return 0;
}
