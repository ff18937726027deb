// Does what init does for a service's `socket` lines before it starts the service, then runs it:
//
//   init-sockets NAME:TYPE:MODE:UID:GID... -- PROGRAM [ARG]...
//
// For each socket it binds a Unix socket at /dev/socket/NAME of TYPE (stream, dgram, seqpacket,
// with "+passcred" for SO_PASSCRED), sets the file's owner and mode, and hands the descriptor to
// PROGRAM in ANDROID_SOCKET_NAME, which libcutils' android_get_control_socket() reads. PROGRAM
// is exec'd in place of this process, so it is what the caller started. Usage errors exit 2.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace {

constexpr const char* kSocketDir = "/dev/socket";

int usage() {
    fprintf(stderr, "usage: init-sockets NAME:TYPE:MODE:UID:GID... -- PROGRAM [ARG]...\n"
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

}  // namespace

int main(int argc, char** argv) {
    int separator = 1;
    while (separator < argc && strcmp(argv[separator], "--") != 0) ++separator;
    if (separator >= argc - 1) return usage();
    SocketLine lines[8];
    const int count = separator - 1;
    if (count > 8) return usage();
    for (int i = 0; i < count; ++i) {
        if (!parse(argv[1 + i], &lines[i])) {
            fprintf(stderr, "init-sockets: bad socket line '%s'\n", argv[1 + i]);
            return usage();
        }
    }
    if (mkdir(kSocketDir, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "init-sockets: cannot make %s: %s\n", kSocketDir, strerror(errno));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        int fd = createSocket(lines[i]);
        if (fd < 0) {
            fprintf(stderr, "init-sockets: socket %s: %s\n", lines[i].name.c_str(),
                    strerror(errno));
            return 1;
        }
        std::string key = "ANDROID_SOCKET_" + lines[i].name;
        setenv(key.c_str(), std::to_string(fd).c_str(), 1);
    }
    execvp(argv[separator + 1], argv + separator + 1);
    fprintf(stderr, "init-sockets: cannot run %s: %s\n", argv[separator + 1], strerror(errno));
    return 127;
}
