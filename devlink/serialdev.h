// One serial port of the station on Linux: opened exclusively (flock), set
// fully raw, with a reader thread that moves received bytes into a ByteQ.
#pragma once
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "devlink/byteq.h"
#include "vcl/sysutils.h"

struct SerialPortInfo {
  vcl::AnsiString name;  // what the port list shows: the device's file name
  vcl::AnsiString path;  // what is opened
};

// Every ttyS*, ttyUSB* and ttyACM* device of /dev that opens now, then the
// paths of the environment variable ECFSTATION_PORTS (colon-separated) that
// open, each once.
std::vector<SerialPortInfo> SerialPortList();
// The path of a port name: an ECFSTATION_PORTS entry with that file name,
// the name itself when it holds a "/", else "/dev/" + name.
vcl::AnsiString SerialPortPath(const vcl::AnsiString& name);

class SerialDev {
public:
  // settings: "baud,parity,data,stop" as in "115200,n,8,1". The queue holds
  // three times the buffer size.
  SerialDev(const vcl::AnsiString& path, const vcl::AnsiString& settings, int bufferSize);
  ~SerialDev();
  SerialDev(const SerialDev&) = delete;
  SerialDev& operator=(const SerialDev&) = delete;

  bool Open();                         // true at once when already open
  void Close();                        // harmless when closed
  int Read(void* destination, int n);  // takes from the queue
  void Flush();                        // drops every byte waiting
  bool Write(const void* source, int n);
  int Count() const;  // bytes waiting in the queue
  bool IsOpen() const { return open_; }
  int LastError() const { return lastError_; }  // errno of the last failed open
  const vcl::AnsiString& Path() const { return path_; }
  ByteQ& Queue() { return *queue_; }
  int ReadersStarted() const { return readersStarted_; }

private:
  struct Reader;  // what one reader thread shares with the port
  static void Run(std::shared_ptr<Reader> r, std::promise<void> done);

  vcl::AnsiString path_;
  vcl::AnsiString settings_;
  int bufferSize_;
  std::shared_ptr<ByteQ> queue_;
  std::shared_ptr<Reader> reader_;
  std::thread thread_;
  std::future<void> finished_;
  std::vector<std::uint8_t> carry_;  // what the last reader could not queue
  bool open_ = false;
  int lastError_ = 0;
  int readersStarted_ = 0;
};
