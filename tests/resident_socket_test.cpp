// The resident copies' socket, shared by every desktop's resident layer:
// where it lives and who may use it, stale sockets, and what a peer asks
// (the installation query, glimweft --pop-up).
#include "hosts/resident_services/resident_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "hosts/resident_services/resident_process.h"
#include "test_support.h"

namespace glw {
namespace {

// One socket goes through its life: no listener, a listener that answers, a second listener turned
// away, and a file left behind by a closed listener. The query gives 0 when no copy answers and 1
// when one does. The steps depend on each other, since the last part needs the file that the first
// listener created.
TEST(ResidentSocketTest, AnsweredStaleAndMissingSockets) {
  std::string dir = test::ScratchDir();
  ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  std::string path, reason;
  int error = 0;
  // The screen suffix is dropped from the display name, so "host:7.0" with number 55 gives
  // glimweft-host:7-55. Two screens of one display therefore lead to the same socket.
  ASSERT_TRUE(hosts::ResidentSocketPath("host:7.0", 55, path, error, reason));
  EXPECT_EQ(path, dir + "/glimweft-host:7-55");
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason), 0);  // nobody there

  int fd = hosts::ListenResidentSocket(path, error, reason);
  ASSERT_GE(fd, 0) << error;
  // The query waits for its answer on this thread, so the answering side needs one of its own. The
  // poll is limited to 10 seconds so that join() returns even when no peer ever connects.
  std::thread answerer([fd] {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) > 0) hosts::AnswerResidentQuery(fd, "GLIMWEFT(tm) 55\n");
  });
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason), 1);
  answerer.join();
  // The first descriptor is still open here, so the path is in use and the listen must fail with
  // EADDRINUSE rather than replace the live socket.
  int second = hosts::ListenResidentSocket(path, error, reason);
  EXPECT_LT(second, 0);
  EXPECT_EQ(error, EADDRINUSE);

  ::close(fd);  // the copy ended without removing its socket
  // Closing a bound Unix socket leaves its file in place. The next query finds no one listening,
  // reports 0 and removes the file as a side effect, which the check after it confirms.
  EXPECT_TRUE(test::FileExists(path));
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason), 0);
  EXPECT_FALSE(test::FileExists(path));
  ::unsetenv("XDG_RUNTIME_DIR");
}

// What is in the way at the socket's path and is not a stale socket of this
// user is never removed, and the query says it cannot go on.
TEST(ResidentSocketTest, OnlyAStaleSocketOfThisUserIsRemoved) {
  std::string dir = test::ScratchDir();
  ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  std::string path, reason;
  int error = 0;
  ASSERT_TRUE(hosts::ResidentSocketPath(":5", 55, path, error, reason));
  // Makes a socket file that no one listens on by listening and closing at once. A negative owner
  // leaves the file with this user. The ASSERT lines leave only the lambda, not the test that
  // calls it.
  auto stale_socket = [&](int owner) {
    int fd = hosts::ListenResidentSocket(path, error, reason);
    ASSERT_GE(fd, 0) << reason;
    ::close(fd);
    if (owner >= 0) {
      ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
    }
  };
  stale_socket(-1);
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason), 0);
  EXPECT_FALSE(test::FileExists(path));

  test::WriteFile(path, "a user's file");
  // Cleared so that the text searched for below can only come from this query and not from an
  // earlier call.
  reason.clear();
  EXPECT_NE(hosts::QueryResidentSocket(path, reason), 0);
  // The content is compared, not just the existence of the file, so a file that was removed and
  // made again would also fail here.
  EXPECT_EQ(test::ReadFile(path), "a user's file");
  EXPECT_NE(reason.find("not a socket of this user"), std::string::npos) << reason;
  std::filesystem::remove(path);

  if (::getuid() == 0) {  // only root can give a socket away
    // 65534 is simply a user id other than root's. The socket is as stale as the first one, so its
    // owner is the only difference that can keep it from being removed.
    stale_socket(65534);
    EXPECT_NE(hosts::QueryResidentSocket(path, reason), 0);
    EXPECT_TRUE(std::filesystem::is_socket(path));
  }
  ::unsetenv("XDG_RUNTIME_DIR");
}

// $XDG_RUNTIME_DIR is used only when it is the user's own and closed to
// others; the fallback under $TMPDIR is made with mode 0700, and one that
// someone else prepared is refused.
TEST(ResidentSocketTest, TheSocketDirectoryIsTheUsersAlone) {
  // The directory gets mode 01777, like the usual /tmp, so the fallback is tested under a parent
  // that everyone may write to.
  const std::string tmp = test::ScratchDir();
  ::chmod(tmp.c_str(), 01777);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const std::string fallback = tmp + "/glimweft-" + std::to_string(::getuid());
  const std::string runtime = tmp + "/runtime";
  // Without root the chown calls are skipped and the directories stay this user's own. The two
  // cases that depend on it then expect acceptance, which is why they use "other < 0" as their
  // expected value.
  const int other = ::getuid() == 0 ? 65534 : -1;  // another user, where we may make one
  // runtime_used tells which of the two directories the path must lie in and matters only when
  // accepted is true. A bad runtime directory alone is no refusal, because the fallback takes
  // over; only a bad fallback makes the call fail.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool runtime_used, accepted;
  } cases[] = {
      {"private runtime directory", [&] { std::filesystem::create_directory(runtime); }, true,
       true},
      {"world-writable runtime directory",
       [&] {
         std::filesystem::create_directory(runtime);
         ::chmod(runtime.c_str(), 0777);
       },
       false, true},
      {"group-writable runtime directory",
       [&] {
         std::filesystem::create_directory(runtime);
         ::chmod(runtime.c_str(), 0770);
       },
       false, true},
      {"runtime path is a file", [&] { test::WriteFile(runtime, ""); }, false, true},
      {"another user's runtime directory",
       [&] {
         std::filesystem::create_directory(runtime);
         if (other >= 0) ::chown(runtime.c_str(), other, other);
       },
       other < 0, true},
      {"fallback is a link to a private directory",
       [&] {
         ::setenv("XDG_RUNTIME_DIR", "", 1);
         std::filesystem::create_directory(runtime);
         // The link's target is a private directory of this user and would pass if the link were
         // followed. The refusal shows that the fallback itself has to be a directory.
         std::filesystem::create_directory_symlink(runtime, fallback);
       },
       false, false},
      {"fallback open to others",
       [&] {
         ::unsetenv("XDG_RUNTIME_DIR");
         std::filesystem::create_directory(fallback);
         ::chmod(fallback.c_str(), 0755);
       },
       false, false},
      {"fallback is a file",
       [&] {
         ::unsetenv("XDG_RUNTIME_DIR");
         test::WriteFile(fallback, "");
       },
       false, false},
      {"another user's fallback",
       [&] {
         ::unsetenv("XDG_RUNTIME_DIR");
         std::filesystem::create_directory(fallback);
         ::chmod(fallback.c_str(), 0700);
         if (other >= 0) ::chown(fallback.c_str(), other, other);
       },
       false, other < 0},
  };
  for (const Case& c : cases) {
    // Each case starts with neither path present, since the one before may have left a file, a
    // link or a directory. For a link, remove_all takes away the link and not what it points to.
    std::filesystem::remove_all(runtime);
    std::filesystem::remove_all(fallback);
    ::chmod(tmp.c_str(), 01777);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Runs after the variable is set to the runtime path, so a case that needs another value can
    // override it here.
    c.prepare();
    std::string path, reason;
    int error = 0;
    bool accepted = hosts::ResidentSocketPath(":4", 55, path, error, reason);
    EXPECT_EQ(accepted, c.accepted) << c.what << ": " << reason;
    if (!accepted) {
      // A refusal must name the fallback path, as that is the directory the user has to put right.
      EXPECT_NE(reason.find(fallback), std::string::npos) << c.what << ": " << reason;
      continue;
    }
    EXPECT_EQ(path, (c.runtime_used ? runtime : fallback) + "/glimweft-:4-55") << c.what;
    // lstat does not follow links, so a link put in the directory's place would fail the S_ISDIR
    // check. The mode must be exactly 0700, whether the call made the directory or found it.
    if (!c.runtime_used) {
      struct stat info {};
      ASSERT_EQ(::lstat(fallback.c_str(), &info), 0) << c.what;
      EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
    }
  }
  std::filesystem::remove_all(runtime);
  std::filesystem::remove_all(fallback);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TMPDIR");
}

// This test works in the real /tmp and leaves the directory there, so on later runs the call meets
// an existing directory and must accept it just as it accepts one it has made.
TEST(ResidentSocketTest, WithoutARuntimeDirectoryAPrivateOneUnderTmp) {
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TMPDIR");
  std::string path, reason;
  int error = 0;
  ASSERT_TRUE(hosts::ResidentSocketPath(":3", 55, path, error, reason)) << reason;
  std::string dir = "/tmp/glimweft-" + std::to_string(::getuid());
  EXPECT_EQ(path, dir + "/glimweft-:3-55");
  struct stat info {};
  ASSERT_EQ(::lstat(dir.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, ::getuid());
}

// A peer says what it wants: --pop-up's request is told from the query,
// and a peer that says nothing (an older copy) is a query; each is answered.
TEST(ResidentSocketTest, APopUpRequestIsToldFromAQuery) {
  std::string dir = test::ScratchDir();
  ::chmod(dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  std::string path, reason;
  int error = 0;
  ASSERT_TRUE(hosts::ResidentSocketPath("wayland-1", 55, path, error, reason));
  EXPECT_EQ(path, dir + "/glimweft-wayland-1-55");
  int fd = hosts::ListenResidentSocket(path, error, reason);
  ASSERT_GE(fd, 0) << reason;
  // Starts a thread that answers one peer and stores what that peer asked for. The result is
  // written through a reference without a lock, so request may be read only after the thread is
  // joined.
  auto answered = [fd](hosts::ResidentRequest& request) {
    return std::thread([fd, &request] {
      pollfd waiting{fd, POLLIN, 0};
      if (::poll(&waiting, 1, 10000) > 0)
        request = hosts::AnswerResidentQuery(fd, "GLIMWEFT(tm) 55 1\n");
    });
  };
  // Before each exchange request is set to the value that is not expected. If the thread timed out
  // without an answer, the old value would stay and the comparison after join() would fail.
  hosts::ResidentRequest request = hosts::ResidentRequest::kQuery;
  std::thread copy = answered(request);
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason, hosts::ResidentRequest::kPopUp), 1);
  copy.join();
  EXPECT_EQ(request, hosts::ResidentRequest::kPopUp);

  request = hosts::ResidentRequest::kPopUp;
  copy = answered(request);
  EXPECT_EQ(hosts::QueryResidentSocket(path, reason), 1);
  copy.join();
  EXPECT_EQ(request, hosts::ResidentRequest::kQuery);

  // glimweft --pop-up: 0 when a copy was asked, 1 when none is there.
  request = hosts::ResidentRequest::kQuery;
  copy = answered(request);
  // This call gets the display name and number instead of a path and works out the socket itself,
  // so XDG_RUNTIME_DIR must still point to the scratch directory. Its result is an exit status,
  // where 0 means success, unlike the query's 1.
  EXPECT_EQ(hosts::AskResidentCopyToPopUp("wayland-1", 55), 0);
  copy.join();
  EXPECT_EQ(request, hosts::ResidentRequest::kPopUp);
  EXPECT_EQ(hosts::AskResidentCopyToPopUp("wayland-2", 55), 1);

  // A peer that says nothing.
  request = hosts::ResidentRequest::kPopUp;
  copy = answered(request);
  // A plain socket stands in for the peer, because QueryResidentSocket would state its request. It
  // connects, sends nothing and still has to receive the full answer.
  int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The buffer is zeroed and recv may fill all but its last byte, so text is always terminated for
  // the string comparison.
  char text[64] = {};
  pollfd answer{peer, POLLIN, 0};
  ASSERT_GT(::poll(&answer, 1, 10000), 0);
  EXPECT_GT(::recv(peer, text, sizeof text - 1, 0), 0);
  EXPECT_STREQ(text, "GLIMWEFT(tm) 55 1\n");
  copy.join();
  EXPECT_EQ(request, hosts::ResidentRequest::kQuery);
  ::close(peer);
  ::close(fd);
  ::unsetenv("XDG_RUNTIME_DIR");
}

// A Wayland session is WAYLAND_DISPLAY with XDG_SESSION_TYPE=wayland, or
// with no X display beside it.
TEST(ResidentSessionTest, AWaylandSessionIsToldFromXwayland) {
  // A null pointer stands for a variable that is not set at all.
  struct Case {
    const char* wayland;
    const char* display;
    const char* type;
    bool session;
  };
  const Case cases[] = {{"wayland-1", nullptr, nullptr, true}, {"wayland-1", ":0", "wayland", true},
                        {"wayland-1", ":0", nullptr, false},   {"wayland-1", ":0", "x11", false},
                        {nullptr, ":0", "wayland", false},     {"", nullptr, "wayland", false}};
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // The variables belong to the whole test process, so they are saved here and put back at the end
  // for the tests that follow.
  const std::string saved[] = {get("WAYLAND_DISPLAY"), get("DISPLAY"), get("XDG_SESSION_TYPE")};
  for (const Case& c : cases) {
    set("WAYLAND_DISPLAY", c.wayland);
    set("DISPLAY", c.display);
    set("XDG_SESSION_TYPE", c.type);
    EXPECT_EQ(hosts::WaylandSession(), c.session)
        << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.type ? c.type : "-");
  }
  const char* names[] = {"WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"};
  // get() gives the same result for an unset and an empty variable, so both are restored as unset.
  for (int i = 0; i < 3; ++i) set(names[i], saved[i].empty() ? nullptr : saved[i].c_str());
}

}  // namespace
}  // namespace glw
