#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP request. The client copies what it needs when the request is sent, so changing the
// request afterwards affects nothing; it keeps a reference until the callback has run.
class HttpRequest : public Ref {
 public:
  enum class Type { Get, Post, Put, Delete, Head };
  using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

  HttpRequest() = default;

  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& getUrl() const { return url_; }
  // The body: form text or binary bytes, sent as they are.
  void setRequestData(const char* data, size_t size) { data_.assign(data, size); }
  void setRequestData(std::string data) { data_ = std::move(data); }
  const std::string& getRequestData() const { return data_; }
  // Whole header lines, "Name: value".
  void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
  const std::vector<std::string>& getHeaders() const { return headers_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  const std::string& getTag() const { return tag_; }
  void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& getResponseCallback() const { return callback_; }
  // Largest response body accepted for this request; 0 keeps the client's limit.
  void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
  size_t getMaxResponseBytes() const { return maxResponseBytes_; }

 private:
  Type type_ = Type::Get;
  std::string url_;
  std::string data_;
  std::vector<std::string> headers_;
  std::string tag_;
  Callback callback_;
  size_t maxResponseBytes_ = 0;
};

}  // namespace engine
