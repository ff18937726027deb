// Does what init does for a service's `socket`, `user`, `group` and `capabilities` lines, then
// runs the service in place of this process (exec), so that it is what the caller started:
//
//   init-service [--socket NAME:TYPE:MODE:UID:GID]... [--user UID] [--groups GID[,GID]...]
//                [--capabilities CAP[,CAP]...] -- PROGRAM [ARG]...
//
// Each socket is a Unix socket bound at /dev/socket/NAME of TYPE (stream, dgram, seqpacket, with
// "+passcred" for SO_PASSCRED), its file owned and moded as given, its descriptor handed to
// PROGRAM in ANDROID_SOCKET_NAME, which libcutils' android_get_control_socket() reads. Then, as
// init's service start does: the groups (the first is the gid), the uid with the capabilities
// kept, and the capabilities (libcap's names, such as setgid) permitted, effective, inheritable
// and ambient, so that they pass the exec. Usage errors exit 2.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kSocketDir = "/dev/socket";

int usage() {
    fprintf(stderr,
            "usage: init-service [--socket NAME:TYPE:MODE:UID:GID]... [--user UID]\n"
            "                    [--groups GID[,GID]...] [--capabilities CAP[,CAP]...]\n"
            "                    -- PROGRAM [ARG]...\n"
            "  TYPE: stream, dgram or seqpacket, with +passcred for SO_PASSCRED\n");
    return 2;
}

struct SocketLine {
    std::string name;
    int type = 0;
    bool passcred = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

bool parseNumber(const std::string& text, int base, unsigned long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *value = strtoul(text.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

bool parse(const char* arg, SocketLine* line) {
    std::string fields[5];
    std::string rest(arg);
    for (int i = 0; i < 4; ++i) {
        size_t colon = rest.find(':');
        if (colon == std::string::npos) return false;
        fields[i] = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    fields[4] = rest;
    line->name = fields[0];
    if (line->name.empty() || line->name.find('/') != std::string::npos) return false;
    std::string type = fields[1];
    const std::string kPasscred = "+passcred";
    if (type.size() > kPasscred.size() &&
        type.compare(type.size() - kPasscred.size(), kPasscred.size(), kPasscred) == 0) {
        line->passcred = true;
        type.resize(type.size() - kPasscred.size());
    }
    if (type == "stream") {
        line->type = SOCK_STREAM;
    } else if (type == "dgram") {
        line->type = SOCK_DGRAM;
    } else if (type == "seqpacket") {
        line->type = SOCK_SEQPACKET;
    } else {
        return false;
    }
    unsigned long mode, uid, gid;
    if (!parseNumber(fields[2], 8, &mode) || mode > 07777 || !parseNumber(fields[3], 10, &uid) ||
        !parseNumber(fields[4], 10, &gid)) {
        return false;
    }
    line->mode = static_cast<mode_t>(mode);
    line->uid = static_cast<uid_t>(uid);
    line->gid = static_cast<gid_t>(gid);
    return true;
}

// As init's CreateSocket(): a fresh node, owned and moded before the service sees it. The
// descriptor stays open across exec.
int createSocket(const SocketLine& line) {
    int fd = socket(PF_UNIX, line.type, 0);
    if (fd < 0) return -1;
    if (line.passcred) {
        int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) return -1;
    }
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof(addr.sun_path), "%s/%s", kSocketDir, line.name.c_str());
    if (unlink(addr.sun_path) != 0 && errno != ENOENT) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return -1;
    if (lchown(addr.sun_path, line.uid, line.gid) != 0) return -1;
    if (fchmodat(AT_FDCWD, addr.sun_path, line.mode, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return fd;
}

// A comma-separated list, each item parsed by PARSE.
template <typename T, typename Parse>
bool parseList(const char* arg, std::vector<T>* items, Parse parse) {
    std::string rest(arg);
    while (true) {
        size_t comma = rest.find(',');
        T item;
        if (!parse(rest.substr(0, comma), &item)) return false;
        items->push_back(item);
        if (comma == std::string::npos) return true;
        rest = rest.substr(comma + 1);
    }
}

bool parseId(const std::string& text, unsigned* id) {
    unsigned long value;
    if (!parseNumber(text, 10, &value) || value > 0xfffffffeUL) return false;
    *id = static_cast<unsigned>(value);
    return true;
}

bool parseCapability(const std::string& text, cap_value_t* cap) {
    return !text.empty() && cap_from_name(text.c_str(), cap) == 0;
}

bool fail(const char* what) {
    fprintf(stderr, "init-service: %s: %s\n", what, strerror(errno));
    return false;
}

// As init's service start: groups and gid, then the uid with the capabilities kept across it,
// then the capabilities made inheritable and ambient for the exec.
bool setCredentials(bool setUser, uid_t uid, const std::vector<unsigned>& groups,
                    const std::vector<cap_value_t>& caps) {
    if (!groups.empty()) {
        if (setgroups(groups.size() - 1, groups.data() + 1) != 0) return fail("setgroups");
        if (setresgid(groups[0], groups[0], groups[0]) != 0) return fail("setgid");
    }
    if (!caps.empty() && prctl(PR_SET_KEEPCAPS, 1) != 0) return fail("keep capabilities");
    if (setUser && setresuid(uid, uid, uid) != 0) return fail("setuid");
    if (caps.empty()) return true;
    cap_t state = cap_init();
    const int count = static_cast<int>(caps.size());
    bool ok = state != nullptr &&
              cap_set_flag(state, CAP_PERMITTED, count, caps.data(), CAP_SET) == 0 &&
              cap_set_flag(state, CAP_EFFECTIVE, count, caps.data(), CAP_SET) == 0 &&
              cap_set_flag(state, CAP_INHERITABLE, count, caps.data(), CAP_SET) == 0 &&
              cap_set_proc(state) == 0;
    cap_free(state);
    if (!ok) return fail("capabilities");
    for (cap_value_t cap : caps) {
        if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0) {
            return fail("ambient capabilities");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<SocketLine> lines;
    bool setUser = false;
    unsigned uid = 0;
    std::vector<unsigned> groups;
    std::vector<cap_value_t> caps;
    int i = 1;
    for (; i + 1 < argc && strcmp(argv[i], "--") != 0; i += 2) {
        const char* option = argv[i];
        const char* value = argv[i + 1];
        bool ok;
        if (strcmp(option, "--socket") == 0) {
            lines.emplace_back();
            ok = parse(value, &lines.back());
        } else if (strcmp(option, "--user") == 0) {
            ok = setUser = parseId(value, &uid);
        } else if (strcmp(option, "--groups") == 0) {
            ok = parseList(value, &groups, parseId);
        } else if (strcmp(option, "--capabilities") == 0) {
            ok = parseList(value, &caps, parseCapability);
        } else {
            fprintf(stderr, "init-service: unknown option '%s'\n", option);
            return usage();
        }
        if (!ok) {
            fprintf(stderr, "init-service: bad %s '%s'\n", option, value);
            return usage();
        }
    }
    if (i >= argc - 1 || strcmp(argv[i], "--") != 0) return usage();
    char** program = argv + i + 1;

    if (!lines.empty() && mkdir(kSocketDir, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "init-service: cannot make %s: %s\n", kSocketDir, strerror(errno));
        return 1;
    }
    for (const SocketLine& line : lines) {
        int fd = createSocket(line);
        if (fd < 0) {
            fprintf(stderr, "init-service: socket %s: %s\n", line.name.c_str(), strerror(errno));
            return 1;
        }
        std::string key = "ANDROID_SOCKET_" + line.name;
        setenv(key.c_str(), std::to_string(fd).c_str(), 1);
    }
    if (!setCredentials(setUser, uid, groups, caps)) return 1;
    execvp(program[0], program);
    fprintf(stderr, "init-service: cannot run %s: %s\n", program[0], strerror(errno));
    return 127;
}
