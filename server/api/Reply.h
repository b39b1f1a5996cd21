/*
 * Carries a handler's answer as plain data: a status, a content type and either a body or a file
 * path. The factories fill the members by position, so reordering the members means changing the
 * braces as well. Each factory leaves filePath empty; a file reply is built by setting the members
 * directly.
 */
#pragma once

#include <boost/beast/http/status.hpp>

#include <string>

namespace quorvin::server {

// What a handler answers: a body in memory, or a file streamed from disk.
struct Reply {
  boost::beast::http::status status = boost::beast::http::status::ok;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string filePath;

  static Reply text(boost::beast::http::status status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body), {}};
  }
  static Reply json(std::string body) {
    return {boost::beast::http::status::ok, "application/json", std::move(body), {}};
  }
  static Reply protobuf(std::string body) {
    return {boost::beast::http::status::ok, "application/x-protobuf", std::move(body), {}};
  }
  static Reply badRequest(std::string reason) {
    return text(boost::beast::http::status::bad_request, std::move(reason));
  }
  static Reply notFound(std::string reason) { return text(boost::beast::http::status::not_found, std::move(reason)); }
};

}  // namespace quorvin::server
