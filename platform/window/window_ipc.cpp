/*
 * Lets the processes of one device find and call each other. Each process registers under the
 * device's run folder with a flock-held lock file, an info file describing it and a listening
 * abstract Unix socket served by its own I/O thread. Callers scan the folder with live_processes,
 * which also deletes registrations whose lock nobody holds. They then connect, write one
 * length-prefixed frame holding an encoded Request and read one Reply frame. A single
 * function-local Registration guards start, publish and stop with one mutex, and the foreground
 * order is a separate file rewritten under its own lock by ForegroundList.
 */
#include "platform/window/window_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/name_hash.h"
#include "platform/phone/phone.h"
#include "platform/run_folder.h"
#include "platform/shell.h"
#include "platform/unicode.h"

namespace platform::detail {
namespace fs = std::filesystem;
namespace {

// ---- byte encoding ------------------------------------------------------------

class Writer {
 public:
  // Appends the raw bytes of a trivially copyable value in host byte order; both ends of a socket
  // run on one host, so no conversion is done.
  template <typename T>
  void put(T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
  }
  // Length-prefixed blob: a 32-bit count, then the bytes; on a little-endian host {7, 8} becomes
  // 02 00 00 00 07 08.
  void bytes(const std::vector<uint8_t>& d) {
    put<uint32_t>(static_cast<uint32_t>(d.size()));
    out.insert(out.end(), d.begin(), d.end());
  }
  std::vector<uint8_t> out;
};

// Reads back what Writer wrote, in the same order; get fails without moving when too few bytes
// remain, so at_ never exceeds in_.size() and the subtractions cannot wrap.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  template <typename T>
  bool get(T& v) {
    if (in_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&v, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool bytes(std::vector<uint8_t>& d) {
    uint32_t n = 0;
    if (!get(n) || in_.size() - at_ < n) return false;
    d.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
             in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    return true;
  }
  // The decoders require this, so bytes left after the last field make a message malformed.
  bool done() const { return at_ == in_.size(); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// Lowercase hex of each byte ("ab" gives "6162") keeps record fields free of spaces and newlines;
// an empty string becomes "-" because an empty field would vanish in whitespace-separated parsing.
std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out.empty() ? "-" : out;
}

// Inverse of hex: "-" gives an empty string, while an odd length or any character outside 0-9 and
// a-f (uppercase included) fails.
bool unhex(std::string_view s, std::string& out) {
  out.clear();
  if (s == "-") return true;
  if (s.size() % 2) return false;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = value(s[i]), lo = value(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi << 4 | lo);
  }
  return true;
}

// Retries after signals; MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. On a
// non-blocking socket a full buffer waits up to 5 s for room, and the call fails if none comes.
bool write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, 5000) <= 0) return false;
        continue;
      }
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Each wait polls only for the time left until deadline, so the whole read is bounded, not each
// recv. A peer that closes (recv returns 0) fails the read.
bool read_all(int fd, uint8_t* p, size_t n, std::chrono::steady_clock::time_point deadline, bool forever) {
  while (n > 0) {
    int wait = -1;
    if (!forever) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// sun_path[0] stays zero from the value-initialisation, which selects the Linux abstract
// namespace. The length counts only that NUL and the name, cut to fit, since abstract names are
// delimited by length and not by a terminator.
sockaddr_un abstract_address(const std::string& name, socklen_t& length) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t n = std::min(name.size(), sizeof(addr.sun_path) - 1);
  std::memcpy(addr.sun_path + 1, name.data(), n);
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return addr;
}

// Wall-clock time rather than steady time, so start times written by different processes compare
// with each other.
int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Reads the whole file, then fails when it could not be opened or is larger than limit.
bool read_small_file(const fs::path& file, std::string& out, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return out.size() <= limit;
}

// A reader sees either the old or the new whole content. The temporary name is fixed per target,
// which is why cleaning up a dead registration also deletes .info.tmp.
bool write_file_atomically(const fs::path& file, const std::string& text) {
  const fs::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  return !ec;
}

// ---- the registration -----------------------------------------------------------

class Registration {
 public:
  ~Registration() { stop(); }

  // A call with the same device serial while running does nothing. A changed current device tears
  // down the old registration before registering under the new device's run folder.
  bool ensure(const RequestHandler& handler, const IdleHook& idle) {
    std::lock_guard lock(mutex_);
    Device* device = Device::current();
    if (!device) return false;
    if (running_ && serial_ == device->serial()) return true;
    stop_locked();
    return start_locked(*device, handler, idle);
  }

  // Pid, socket and start time always come from this registration, whatever the caller put there;
  // before a successful ensure or after stop nothing is written.
  void publish(ProcessRecord record) {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    record.pid = this_process();
    record.socket = socket_name_;
    record.started = started_;
    if (record.module.empty()) record.module = module_file_name();
    if (!write_file_atomically(base_ + ".info", format_record(record)))
      diag("window system", "cannot write " + base_ + ".info");
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stop_locked();
  }

 private:
  bool start_locked(Device& device, const RequestHandler& handler, const IdleHook& idle) {
    const std::string dir = (device.system_dir() / "run").string();
    std::error_code ec;
    fs::create_directory(dir, ec);  // a removed device stays removed (see run_dir)
    std::random_device rd;
    // 24 random bits keep two registrations of the same pid apart, in file names and socket names
    // alike.
    const std::string nonce = std::to_string(rd() & 0xFFFFFF);
    dir_ = dir;
    base_ = dir + "/" + std::to_string(this_process()) + "." + nonce;
    // Locked under a name nobody checks, then renamed: a lock file that can be
    // taken always belongs to a process that is gone.
    const std::string fresh = base_ + ".new";
    lock_fd_ = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(fresh.c_str(), (base_ + ".lock").c_str()) != 0) {
      diag("window system", "cannot register in " + dir);
      ::unlink(fresh.c_str());
      close_fd(lock_fd_);
      return false;
    }
    // The name depends on a hash of the run folder as well as pid and nonce.
    socket_name_ =
        "lumivale/" + std::to_string(name_hash(dir)) + "/" + std::to_string(this_process()) + "." + nonce;
    // Non-blocking, so the accept loop in serve ends once the backlog is drained instead of
    // blocking the I/O thread.
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    socklen_t len = 0;
    const sockaddr_un addr = abstract_address(socket_name_, len);
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
      diag("window system", std::string("cannot listen: ") + std::strerror(errno));
      close_fd(listen_fd_);
      ::unlink((base_ + ".lock").c_str());
      close_fd(lock_fd_);
      return false;
    }
    // Written only by stop_locked, to wake serve's poll.
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    started_ = now_ns();
    serial_ = device.serial();
    running_ = true;
    // Other processes can reach this one before its first publish; live_processes skips a lock
    // without an info file.
    ProcessRecord empty;
    empty.pid = this_process();
    empty.socket = socket_name_;
    empty.started = started_;
    empty.module = module_file_name();
    write_file_atomically(base_ + ".info", format_record(empty));
    // The lambda owns copies of handler and idle, and serve's references point to those copies,
    // which live as long as the thread.
    thread_ = std::thread([this, handler, idle] { serve(handler, idle); });
    return true;
  }

  // The eventfd write makes serve return, and the join comes before the descriptors close, so the
  // thread never polls a closed or reused fd.
  void stop_locked() {
    if (!running_) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(wake_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    close_fd(wake_fd_);
    close_fd(listen_fd_);
    ::unlink((base_ + ".info").c_str());
    ::unlink((base_ + ".lock").c_str());
    close_fd(lock_fd_);
    running_ = false;
  }

  // Resets to -1 so later calls do not close the same number again.
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  using SteadyClock = std::chrono::steady_clock;

  // buffer holds received bytes that do not yet form a whole frame. connection is shared with the
  // handler, so the socket stays open for a reply after the entry is erased.
  struct Client {
    std::shared_ptr<Connection> connection;
    std::vector<uint8_t> buffer;
    // Pid from SO_PEERCRED, 0 when it cannot be read; all such clients share one per-process
    // quota.
    pid_t peer = 0;
    // A client must send a whole request by then; each one moves it on.
    SteadyClock::time_point deadline;
  };

  // Every caller connects, sends one request at once and waits for its
  // reply, which the queued request answers even after its client was
  // dropped here. A connection that sends nothing only takes a place: it is
  // dropped after this time, and one process may hold only so many, so idle
  // connections cannot lock the others out.
  static constexpr auto kIdleLimit = std::chrono::seconds(3);
  static constexpr size_t kMaxClients = 256;
  static constexpr size_t kMaxClientsPerProcess = 32;

  static pid_t peer_of(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : 0;
  }

  // Slot 0 of the poll set is the wake eventfd, slot 1 the listening socket, slot i + 2 client i.
  // Each round reads ready clients, handles every complete frame in arrival order, drops dead or
  // timed-out clients and then accepts new ones. The handler runs inline, so a slow handler delays
  // every connection.
  void serve(const RequestHandler& handler, const IdleHook& idle) {
    auto last_idle = SteadyClock::now();
    bool look_soon = true;
    std::vector<Client> clients;
    for (;;) {
      std::vector<pollfd> fds;
      fds.push_back({wake_fd_, POLLIN, 0});
      fds.push_back({listen_fd_, POLLIN, 0});
      for (const auto& c : clients) fds.push_back({c.connection->fd(), POLLIN, 0});
      // Connections are timed out at the short pace.
      const int pace = look_soon || !clients.empty() ? 500 : 2000;
      const int ready = ::poll(fds.data(), fds.size(), pace);
      if (ready < 0) {
        if (errno == EINTR) continue;
        diag("window system", std::string("poll failed: ") + std::strerror(errno));
        return;
      }
      if (fds[0].revents) return;
      // The hook runs at most once per pace, measured from its last run, however often requests
      // wake the loop; without a hook look_soon stays true.
      if (const auto now = std::chrono::steady_clock::now();
          now - last_idle >= std::chrono::milliseconds(pace)) {
        last_idle = now;
        look_soon = !idle || idle(dir_);
      }
      const auto now = SteadyClock::now();
      // Clients are only marked here and erased afterwards, so index i keeps matching fds[i + 2]
      // for the whole pass.
      std::vector<bool> dead(clients.size(), false);
      for (size_t i = 0; i < clients.size(); ++i) {
        // A client with nothing to read can only time out; one that polls readable but yields
        // EAGAIN keeps its deadline.
        if (!fds[i + 2].revents) {
          dead[i] = now >= clients[i].deadline;
          continue;
        }
        Client& c = clients[i];
        uint8_t chunk[65536];
        const ssize_t n = ::recv(c.connection->fd(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
          dead[i] = true;
          continue;
        }
        c.buffer.insert(c.buffer.end(), chunk, chunk + n);
        // Ten buffered bytes whose header says 20 wait for 14 more. Thirty bytes holding frames of
        // 6 and 16 bytes are handled in two turns.
        while (c.buffer.size() >= 4) {
          uint32_t length = 0;
          std::memcpy(&length, c.buffer.data(), 4);
          // The same cap write_frame enforces, so no client accumulates much more than one frame
          // plus one chunk.
          if (length > kMaxFrame) {
            diag("window system", "refused an oversized request");
            dead[i] = true;
            break;
          }
          if (c.buffer.size() < 4 + size_t{length}) break;
          Request request;
          const bool good = decode(std::span(c.buffer).subspan(4, length), request);
          // Consumed bytes go even when decoding failed; the client is then dropped anyway.
          c.buffer.erase(c.buffer.begin(), c.buffer.begin() + 4 + length);
          if (!good) {
            diag("window system", "refused a malformed request");
            dead[i] = true;
            break;
          }
          // Each handled request restarts the client's 3 s deadline.
          handler(std::move(request), c.connection);
          c.deadline = SteadyClock::now() + kIdleLimit;
        }
      }
      // Back to front, so an erase does not shift entries still to visit.
      for (size_t i = clients.size(); i-- > 0;) {
        if (dead[i]) clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
      }
      // New clients join after the pass above and are first polled in the next round.
      if (fds[1].revents & POLLIN) {
        for (;;) {
          // The accepted socket is blocking, as write_frame and read_frame expect; serve reads it
          // with MSG_DONTWAIT. EAGAIN or any other error ends the loop.
          const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd < 0) break;
          const pid_t peer = peer_of(fd);
          const auto same_peer =
              std::count_if(clients.begin(), clients.end(), [&](const Client& c) { return c.peer == peer; });
          // Only existing clients count: with 32 from one pid, its 33rd connection is closed,
          // while other processes still get in until 256.
          if (clients.size() >= kMaxClients || static_cast<size_t>(same_peer) >= kMaxClientsPerProcess) {
            ::close(fd);  // the caller sees the refusal as a failed call
            continue;
          }
          clients.push_back({std::make_shared<Connection>(fd), {}, peer, SteadyClock::now() + kIdleLimit});
        }
      }
    }
  }

  std::mutex mutex_;
  bool running_ = false;
  uint64_t serial_ = 0;
  std::string dir_;
  std::string base_;
  std::string socket_name_;
  int64_t started_ = 0;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::thread thread_;
};

// Built on first use, with thread-safe initialisation, and destroyed at exit, when its destructor
// stops the I/O thread.
Registration& registration() {
  static Registration r;
  return r;
}

}  // namespace

// ---- encoding -----------------------------------------------------------------------

std::vector<uint8_t> encode(const Request& r) {
  // Fixed field order; decode(bytes, Request&) reads the same order, so any change goes into both.
  Writer w;
  w.put<uint8_t>(static_cast<uint8_t>(r.kind));
  w.put(r.window);
  w.put(r.message);
  w.put(r.wparam);
  w.put(r.lparam);
  w.put(r.tag);
  w.put(r.x);
  w.put(r.y);
  w.put(r.action);
  w.put(r.extra);
  w.put<uint8_t>(r.has_data ? 1 : 0);
  w.bytes(r.data);
  return std::move(w.out);
}

// ok (1 byte), result (8), width (4), height (4), data count (4), data: a Reply without data
// encodes to 21 bytes.
std::vector<uint8_t> encode(const Reply& r) {
  Writer w;
  w.put<uint8_t>(r.ok ? 1 : 0);
  w.put(r.result);
  w.put(r.width);
  w.put(r.height);
  w.bytes(r.data);
  return std::move(w.out);
}

bool decode(std::span<const uint8_t> bytes, Request& r) {
  Reader in(bytes);
  uint8_t kind = 0, has_data = 0;
  // 1 to 9 are exactly the RequestKind values, so an unknown kind is refused before the cast.
  if (!in.get(kind) || kind < 1 || kind > 9) return false;
  r.kind = static_cast<RequestKind>(kind);
  if (!in.get(r.window) || !in.get(r.message) || !in.get(r.wparam) || !in.get(r.lparam) || !in.get(r.tag) ||
      !in.get(r.x) || !in.get(r.y) || !in.get(r.action) || !in.get(r.extra) || !in.get(has_data) ||
      !in.bytes(r.data))
    return false;
  // has_data travels as its own byte; the data blob is read either way, empty or not.
  r.has_data = has_data != 0;
  return in.done();
}

bool decode(std::span<const uint8_t> bytes, Reply& r) {
  Reader in(bytes);
  uint8_t ok = 0;
  if (!in.get(ok) || !in.get(r.result) || !in.get(r.width) || !in.get(r.height) || !in.bytes(r.data))
    return false;
  r.ok = ok != 0;
  return in.done();
}

// Header and body share one buffer and one write_all.
bool write_frame(int fd, std::span<const uint8_t> body) {
  if (body.size() > kMaxFrame) return false;
  std::vector<uint8_t> frame(4 + body.size());
  const uint32_t n = static_cast<uint32_t>(body.size());
  std::memcpy(frame.data(), &n, 4);
  if (!body.empty()) std::memcpy(frame.data() + 4, body.data(), body.size());
  return write_all(fd, frame.data(), frame.size());
}

bool read_frame(int fd, std::vector<uint8_t>& body, int timeout_ms) {
  // One deadline for header and body, so timeout_ms bounds the whole frame; with a negative
  // timeout it is computed but unused.
  const bool forever = timeout_ms < 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : timeout_ms);
  uint8_t head[4];
  if (!read_all(fd, head, 4, deadline, forever)) return false;
  uint32_t n = 0;
  std::memcpy(&n, head, 4);
  // Checked before resizing, so a bad header cannot make body huge.
  if (n > kMaxFrame) return false;
  body.resize(n);
  return read_all(fd, body.data(), n, deadline, forever);
}

// Runs when the last shared_ptr goes, possibly in a handler long after serve dropped the client.
Connection::~Connection() {
  ::close(fd_);
}

bool Connection::abandoned() const {
  // Zero-timeout poll. POLLRDHUP is reported once the peer has shut down or closed its writing
  // side, and POLLHUP and POLLERR are reported even when not requested.
  pollfd pfd{fd_, POLLRDHUP, 0};
  return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void Connection::reply(const Reply& r) {
  // Serialised so frames written from different threads do not interleave on the socket.
  std::lock_guard lock(write_mutex_);
  write_frame(fd_, encode(r));
}

// ---- records ---------------------------------------------------------------------------

std::string format_record(const ProcessRecord& r) {
  // parse_record requires the first line verbatim; every other line is a key followed by
  // space-separated fields.
  std::ostringstream out;
  out << "lumivale-process 1\n";
  out << "pid " << r.pid << "\n";
  out << "socket " << hex(r.socket) << "\n";
  out << "module " << hex(to_utf8(r.module)) << "\n";
  out << "started " << r.started << "\n";
  out << "screen " << (r.screen ? 1 : 0) << "\n";
  out << "allkeys " << (r.all_keys ? 1 : 0) << "\n";
  // Absent lines leave helper false after parsing.
  if (r.helper) out << "helper 1\n";
  for (const auto& w : r.windows) {
    out << "window " << w.window << " " << w.owner << " " << (w.visible ? 1 : 0) << " " << w.rect.left << " "
        << w.rect.top << " " << w.rect.right << " " << w.rect.bottom << " " << hex(to_utf8(w.class_name))
        << " " << hex(to_utf8(w.title)) << "\n";
  }
  for (const auto& h : r.hot_keys) {
    out << "hotkey " << h.window << " " << h.id << " " << h.modifiers << " " << h.virtual_key << "\n";
  }
  return out.str();
}

bool parse_record(std::string_view text, ProcessRecord& r) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != "lumivale-process 1") return false;
  // Starts fresh, so lists and flags never carry over from what r held before.
  r = ProcessRecord{};
  // A known key with missing or unreadable fields fails the whole record. Repeated scalar keys
  // keep the last value, while window and hotkey lines accumulate.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    std::string a, b;
    if (key == "pid") {
      if (!(fields >> r.pid)) return false;
    } else if (key == "socket") {
      if (!(fields >> a) || !unhex(a, r.socket)) return false;
    } else if (key == "module") {
      if (!(fields >> a) || !unhex(a, b)) return false;
      r.module = from_utf8(b);
    } else if (key == "started") {
      if (!(fields >> r.started)) return false;
    } else if (key == "screen") {
      int v = 0;
      if (!(fields >> v)) return false;
      r.screen = v != 0;
    } else if (key == "allkeys") {
      int v = 0;
      if (!(fields >> v)) return false;
      r.all_keys = v != 0;
    } else if (key == "helper") {
      int v = 0;
      if (!(fields >> v)) return false;
      r.helper = v != 0;
    } else if (key == "window") {
      TopLevelWindow w;
      int visible = 0;
      std::string cls, title;
      if (!(fields >> w.window >> w.owner >> visible >> w.rect.left >> w.rect.top >> w.rect.right >>
            w.rect.bottom >> a >> b) ||
          !unhex(a, cls) || !unhex(b, title))
        return false;
      w.visible = visible != 0;
      w.class_name = from_utf8(cls);
      w.title = from_utf8(title);
      r.windows.push_back(std::move(w));
    } else if (key == "hotkey") {
      HotKeyRecord h;
      if (!(fields >> h.window >> h.id >> h.modifiers >> h.virtual_key)) return false;
      r.hot_keys.push_back(h);
    }  // unknown lines are left for newer versions
  }
  // Done after all lines, so the pid line may come anywhere.
  for (auto& w : r.windows) w.process_id = r.pid;
  // A record without pid or socket cannot be reached and counts as malformed.
  return r.pid != 0 && !r.socket.empty();
}

std::string run_dir() {
  return run_folder();
}

uint32_t this_process() {
  return static_cast<uint32_t>(::getpid());
}

std::vector<ProcessRecord> live_processes() {
  return live_processes(run_dir());
}

std::vector<ProcessRecord> live_processes(const std::string& dir) {
  std::vector<ProcessRecord> out;
  if (dir.empty()) return out;
  std::error_code ec;
  // An iterator error ends the scan, returning what was found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    // foreground.lock guards the activation order and is not a registration; .new, .info and .tmp
    // files fail the extension test.
    if (path.extension() != ".lock" || path.filename() == "foreground.lock") continue;
    const std::string base = (path.parent_path() / path.stem()).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // flock locks belong to the open file description, so closing this descriptor after a failed
    // attempt leaves the owner's lock in place.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds it: the process ended without unregistering.
      ::unlink((base + ".info").c_str());
      ::unlink((base + ".info.tmp").c_str());
      ::unlink(path.c_str());
      ::close(fd);
      continue;
    }
    ::close(fd);
    std::string text;
    ProcessRecord record;
    // 1u << 20 is 1 MiB.
    if (!read_small_file(base + ".info", text, 1u << 20)) continue;  // still starting
    if (!parse_record(text, record)) {
      diag("window system", "ignored a malformed registration " + base + ".info");
      continue;
    }
    out.push_back(std::move(record));
  }
  // Newest first.
  std::sort(out.begin(), out.end(),
            [](const ProcessRecord& a, const ProcessRecord& b) { return a.started > b.started; });
  return out;
}

// Every lookup rescans the folder, removing dead registrations on the way.
std::optional<ProcessRecord> live_process(uint32_t pid) {
  for (auto& p : live_processes()) {
    if (p.pid == pid) return std::move(p);
  }
  return std::nullopt;
}

int connect_to(const ProcessRecord& process) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  socklen_t len = 0;
  const sockaddr_un addr = abstract_address(process.socket, len);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One connection per call, closed on every path. timeout_ms only bounds waiting for the reply, and
// any failure, including a pid without a live registration, yields nullopt.
std::optional<Reply> call(uint32_t pid, const Request& request, int timeout_ms) {
  const auto process = live_process(pid);
  if (!process) return std::nullopt;
  const int fd = connect_to(*process);
  if (fd < 0) return std::nullopt;
  std::optional<Reply> result;
  std::vector<uint8_t> body;
  Reply reply;
  if (write_frame(fd, encode(request)) && read_frame(fd, body, timeout_ms) && decode(body, reply))
    result = std::move(reply);
  ::close(fd);
  return result;
}

// These wrappers forward to the single Registration and serialise on its mutex.
bool ensure_registered(const RequestHandler& handler, const IdleHook& idle) {
  return registration().ensure(handler, idle);
}
void publish(ProcessRecord record) {
  registration().publish(std::move(record));
}
void unregister() {
  registration().stop();
}

// ---- foreground order ------------------------------------------------------------------

namespace {
// Reading stops at the first token that is not a number, or after 4096 entries.
std::vector<WindowHandle> parse_handles(const std::string& text) {
  std::vector<WindowHandle> out;
  std::istringstream in(text);
  WindowHandle h = 0;
  while (in >> h && out.size() < 4096) out.push_back(h);
  return out;
}
}  // namespace

// The exclusive flock, retried only when interrupted, is held until the destructor closes the fd.
// Reading, changing entries() and save therefore form one step against other holders. Without a
// run folder the list stays empty and save does nothing.
ForegroundList::ForegroundList() {
  const std::string dir = run_dir();
  if (dir.empty()) return;
  file_ = dir + "/foreground";
  lock_fd_ = ::open((dir + "/foreground.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ >= 0) {
    while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  std::string text;
  if (read_small_file(file_, text, 1u << 20)) entries_ = parse_handles(text);
}

ForegroundList::~ForegroundList() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// One handle per line, replaced atomically, so read_foreground_list, which takes no lock, sees a
// whole list.
void ForegroundList::save() {
  if (file_.empty()) return;
  std::string text;
  for (WindowHandle h : entries_) text += std::to_string(h) + "\n";
  if (!write_file_atomically(file_, text)) diag("window system", "cannot write " + file_);
}

std::vector<WindowHandle> read_foreground_list(const std::string& dir) {
  if (dir.empty()) return {};
  std::string text;
  if (!read_small_file(dir + "/foreground", text, 1u << 20)) return {};
  return parse_handles(text);
}

// Walks the order newest first and returns the first handle whose owner, the high 32 bits, is a
// listed process showing it as a visible window. If order is [A, B], A's process is gone and B is
// visible, the result is B.
WindowHandle device_foreground(const std::vector<WindowHandle>& order,
                               const std::vector<ProcessRecord>& processes) {
  for (WindowHandle h : order) {
    for (const auto& p : processes) {
      if (p.pid != process_of(h)) continue;
      for (const auto& w : p.windows) {
        if (w.window == h && w.visible) return h;
      }
    }
  }
  return 0;
}

// Order and processes are read fresh each call; an empty order skips the folder scan.
WindowHandle device_foreground(const std::string& dir) {
  if (phone::asleep()) return 0;  // a sleeping phone has nothing in front
  const auto order = read_foreground_list(dir);
  if (order.empty()) return 0;
  return device_foreground(order, live_processes(dir));
}

}  // namespace platform::detail
