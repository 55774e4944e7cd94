#include <gtest/gtest.h>

#include <cstdlib>

#include "devlink/serialdev.h"
#include "devlink/test_support.h"

namespace {

using devtest::Bytes;
using devtest::PtyPeer;

class SerialDevTest : public devtest::TempDirTest {
protected:
  devtest::ScaledTime time{0.05};
  PtyPeer peer;

  // Reads until n bytes came or the wait ends.
  static Bytes ReadSome(SerialDev& dev, std::size_t n) {
    Bytes out;
    for (int i = 0; i < 2000 && out.size() < n; ++i) {
      std::uint8_t buf[512];
      int got = dev.Read(buf, sizeof buf);
      out.insert(out.end(), buf, buf + got);
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }
};

TEST_F(SerialDevTest, EveryByteValuePassesBothWaysUnchanged) {
  SerialDev dev(peer.Path(), "115200,n,8,1", 65536);
  ASSERT_TRUE(dev.Open());
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  peer.SetHandler([all](const devtest::Unit&) { return devtest::Reply{{all}}; });
  // The station's 0x16 is one unit for the peer; it answers with all 256 values,
  // which a cooked terminal would eat or rewrite (XON/XOFF, CR/LF, signals...).
  std::uint8_t sync = 0x16;
  ASSERT_TRUE(dev.Write(&sync, 1));
  EXPECT_EQ(ReadSome(dev, 256), all);
  ASSERT_TRUE(dev.Write(all.data(), 256));
  for (int i = 0; i < 1000 && peer.Received().size() < 257; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Bytes got = peer.Received();
  ASSERT_EQ(got.size(), 257u);
  EXPECT_EQ(Bytes(got.begin() + 1, got.end()), all);
}

TEST_F(SerialDevTest, OpenIsExclusiveAndReopensAfterClose) {
  SerialDev a(peer.Path(), "115200,n,8,1", 1024);
  SerialDev b(peer.Path(), "115200,n,8,1", 1024);
  ASSERT_TRUE(a.Open());
  EXPECT_TRUE(a.Open());  // already open: no second reader
  EXPECT_EQ(a.ReadersStarted(), 1);
  EXPECT_FALSE(b.Open());
  EXPECT_EQ(b.LastError(), EBUSY);
  a.Close();
  a.Close();  // harmless
  EXPECT_FALSE(a.IsOpen());
  ASSERT_TRUE(b.Open());  // the lock ended with the close
  b.Close();
  for (int round = 0; round < 3; ++round) {  // a close's stop request is not seen by the next reader
    ASSERT_TRUE(a.Open());
    peer.Write({static_cast<std::uint8_t>(0xA0 + round)});
    EXPECT_EQ(ReadSome(a, 1), Bytes{static_cast<std::uint8_t>(0xA0 + round)});
    a.Close();
  }
  EXPECT_EQ(a.ReadersStarted(), 4);
}

TEST_F(SerialDevTest, BytesWaitingSurviveACloseAndBytesSentMeanwhileArriveAtTheNextOpen) {
  SerialDev dev(peer.Path(), "115200,n,8,1", 1024);
  ASSERT_TRUE(dev.Open());
  peer.Write({1, 2, 3});
  for (int i = 0; i < 1000 && dev.Count() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  dev.Close();
  peer.Write({4});  // the port is closed: the terminal keeps it
  EXPECT_FALSE(dev.Write(Bytes{9}.data(), 1));
  ASSERT_TRUE(dev.Open());
  EXPECT_EQ(ReadSome(dev, 4), (Bytes{1, 2, 3, 4}));
  dev.Flush();
  EXPECT_EQ(dev.Count(), 0);
}

TEST_F(SerialDevTest, AFullQueueHoldsTheSurplusUntilThereIsRoom) {
  SerialDev dev(peer.Path(), "115200,n,8,1", 100);  // queue of 300 bytes
  ASSERT_TRUE(dev.Open());
  Bytes big(1000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 13);
  peer.Write(big);
  for (int i = 0; i < 1000 && dev.Count() < 300; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(dev.Count(), 300);
  EXPECT_EQ(ReadSome(dev, 1000), big);
}

// Bytes the reader took from the port while the queue was full stay with the
// port object across a close and reach the queue after the next open.
TEST_F(SerialDevTest, BytesHeldForAFullQueueSurviveACloseAndReopen) {
  SerialDev dev(peer.Path(), "115200,n,8,1", 4);  // reads of 4 bytes, a queue of 12
  ASSERT_TRUE(dev.Open());
  Bytes sent(16);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(0x40 + i);
  peer.Write(sent);
  for (int i = 0; i < 1000 && dev.Count() < 12; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(dev.Count(), 12);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader now holds the last 4
  dev.Close();
  ASSERT_TRUE(dev.Open());
  EXPECT_EQ(ReadSome(dev, 16), sent);
  dev.Close();
}

TEST_F(SerialDevTest, AMissingPortFailsWithItsErrorNumber) {
  SerialDev dev(dir_ + "/ttyNOPE", "115200,n,8,1", 1024);
  EXPECT_FALSE(dev.Open());
  EXPECT_EQ(dev.LastError(), ENOENT);
  EXPECT_FALSE(dev.IsOpen());
  ASSERT_TRUE(vcltest::PutFile("plainfile", "x", 1));  // opens, but is no terminal
  SerialDev file(dir_ + "/plainfile", "115200,n,8,1", 1024);
  EXPECT_FALSE(file.Open());
  EXPECT_EQ(file.LastError(), ENOTTY);
  SerialDev badSettings(peer.Path(), "115200,x,8,1", 1024);
  EXPECT_FALSE(badSettings.Open());
  EXPECT_EQ(badSettings.LastError(), EINVAL);
}

TEST_F(SerialDevTest, PortListShowsEnvironmentPortsByFileName) {
  PtyPeer second;
  std::string env = peer.Path() + ":" + dir_ + "/missing:" + second.Path();
  setenv("ECFSTATION_PORTS", env.c_str(), 1);
  SerialDev holder(second.Path(), "115200,n,8,1", 64);
  ASSERT_TRUE(holder.Open());  // a port in use is not listed
  auto list = SerialPortList();
  std::string name = vcl::ExtractFileName(peer.Path());
  auto has = [&](const std::string& n) {
    return std::any_of(list.begin(), list.end(), [&](const SerialPortInfo& i) { return i.name == n; });
  };
  EXPECT_TRUE(has(name));
  EXPECT_FALSE(has("missing"));
  EXPECT_FALSE(has(vcl::ExtractFileName(second.Path())));
  EXPECT_EQ(SerialPortPath(name), peer.Path());
  EXPECT_EQ(SerialPortPath("ttyS0"), "/dev/ttyS0");
  EXPECT_EQ(SerialPortPath("/dev/ttyUSB3"), "/dev/ttyUSB3");
  for (const auto& p : list) {
    if (p.path.rfind("/dev/tty", 0) == 0) {
      EXPECT_EQ(p.path, "/dev/" + p.name);
    }
  }
  unsetenv("ECFSTATION_PORTS");
}

}  // namespace
