#include "tools/content_build/VoiceLineBuilder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace contentbuild {

std::vector<VoiceJob> VoiceLineBuilder::Plan(const std::vector<SpokenLine>& lines, const std::map<std::string, engine::VoiceSettings>& voices)
{
    std::map<std::string, VoiceJob> byName;
    for (const SpokenLine& l : lines) {
        const auto v = voices.find(l.characterName);
        if (v == voices.end() || !engine::VoiceLines::HasSpeech(l.subtitle)) continue;
        VoiceJob job{engine::VoiceLines::ClipFileName(v->second, l.subtitle), v->second, l.subtitle, l.file + ": " + l.object};
        byName.emplace(job.fileName, std::move(job));
    }
    std::vector<VoiceJob> out;
    for (auto& [name, job] : byName) out.push_back(std::move(job));
    return out;
}

std::string VoiceLineBuilder::FindSynthesiser(const std::string& configured)
{
    auto executable = [](const std::string& p) { return !p.empty() && ::access(p.c_str(), X_OK) == 0 && !fs::is_directory(p); };
    if (executable(configured)) return configured;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && executable(dir + "/espeak-ng")) return dir + "/espeak-ng";
        start = end + 1;
    }
    return {};
}

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Starts args[0] with `args` and stdin from /dev/null; its stdout goes to `stdoutFd`, or to
// /dev/null when that is -1. Returns posix_spawn's result.
int Spawn(const std::vector<std::string>& args, int stdoutFd, pid_t& pid)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd < 0) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    else posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Runs the synthesiser with `listArgument` ("--voices" or "--voices=variant") and returns the
// names by which each listed voice can be chosen: language, voice name and file name.
bool ListVoices(const std::string& synthesiser, const char* listArgument, std::set<std::string>& names)
{
    // Both ends close in the child on exec; the dup2 onto its stdout stays open.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = 0;
    const int rc = Spawn({synthesiser, listArgument}, fds[1], pid);
    ::close(fds[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fds[0]);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // Columns: priority, language, age/gender, voice name, file, other languages.
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        std::istringstream cols(line);
        std::string priority, language, gender, voiceName, file;
        if (!(cols >> priority >> language >> gender >> voiceName >> file)) continue;
        names.insert(Lower(language));
        names.insert(Lower(voiceName));
        names.insert(Lower(file));
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) names.insert(Lower(file.substr(slash + 1)));
    }
    return !names.empty();
}

} // namespace

void VoiceLineBuilder::CheckVoices(const std::string& synthesiser, const std::map<std::string, engine::VoiceSettings>& voices,
                                   const std::string& voicesFile, BuildErrors& errors)
{
    if (voices.empty()) return;
    std::set<std::string> bases, variants;
    if (!ListVoices(synthesiser, "--voices", bases) || !ListVoices(synthesiser, "--voices=variant", variants)) {
        errors.AddLine(synthesiser + ": cannot list its voices; is it a working espeak-ng?");
        return;
    }
    for (const auto& [character, v] : voices) {
        const size_t plus = v.voice.find('+');
        const std::string base = Lower(v.voice.substr(0, plus));
        const std::string variant = plus == std::string::npos ? "" : Lower(v.voice.substr(plus + 1));
        const std::string object = "voice \"" + character + "\"";
        if (!bases.count(base)) errors.Add(voicesFile, object, "voice", "espeak-ng has no voice \"" + base + "\" (espeak-ng --voices lists them)");
        else if (plus != std::string::npos && !variants.count(variant))
            errors.Add(voicesFile, object, "voice", "espeak-ng has no variant \"" + variant + "\" (espeak-ng --voices=variant lists them)");
    }
}

std::vector<std::string> VoiceLineBuilder::Arguments(const std::string& synthesiser, const VoiceJob& job, const std::string& outFile)
{
    // "--" ends the options, so a subtitle starting with '-' is spoken, not obeyed.
    return {synthesiser, "-v", job.voice.voice, "-s", std::to_string(job.voice.speed), "-p", std::to_string(job.voice.pitch),
            "-w", outFile, "--", job.text};
}

int VoiceLineBuilder::Run(const std::string& synthesiser, const std::vector<VoiceJob>& jobs, const std::string& outRoot, int parallel, BuildErrors& errors)
{
    struct Running {
        const VoiceJob* job;
        std::string tmp, final;
    };
    std::map<pid_t, Running> running;
    int made = 0;
    size_t next = 0;
    parallel = std::max(1, parallel);

    auto finish = [&](pid_t pid, int status) {
        const auto it = running.find(pid);
        if (it == running.end()) return;
        const Running r = it->second;
        running.erase(it);
        std::error_code ec;
        const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A WAV header alone is 44 bytes; anything that small holds no speech.
        if (exited && fs::exists(r.tmp, ec) && fs::file_size(r.tmp, ec) > 44) {
            fs::rename(r.tmp, r.final, ec);
            if (!ec) {
                ++made;
                return;
            }
        }
        fs::remove(r.tmp, ec);
        errors.AddLine(r.job->source + ": field \"subtitleEnglish\": espeak-ng failed to speak it with voice \"" + r.job->voice.voice +
                       "\" (" + (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) + ")");
    };

    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
            const VoiceJob& job = jobs[next++];
            const std::string final = (fs::path(outRoot) / job.fileName).string();
            const std::string tmp = final + ".tmp";
            pid_t pid = 0;
            const int rc = Spawn(Arguments(synthesiser, job, tmp), -1, pid);
            if (rc != 0) {
                errors.AddLine(job.source + ": cannot start " + synthesiser + ": " + std::strerror(rc));
                continue;
            }
            running.emplace(pid, Running{&job, tmp, final});
        }
        if (running.empty()) break;
        // Only our own children are waited for: the process may have others (a test runner).
        // Any that has ended is taken first; otherwise the oldest is waited for.
        auto reap = [&](pid_t pid, int flags) {
            int status = 0;
            const pid_t got = ::waitpid(pid, &status, flags);
            if (got == pid) finish(pid, status);
            else if (got < 0 && errno != EINTR) {
                errors.AddLine(running.at(pid).job->source + ": lost track of espeak-ng");
                running.erase(pid);
            } else return false;
            return true;
        };
        bool reaped = false;
        for (auto it = running.begin(); it != running.end() && !reaped;) reaped = reap((it++)->first, WNOHANG);
        if (!reaped) reap(running.begin()->first, 0);
    }
    return made;
}

} // namespace contentbuild
