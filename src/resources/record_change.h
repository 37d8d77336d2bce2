#pragma once
// The "type" of a version record of local.conf and server.conf, and of the change records that
// ABManager hands its writer. Stored in the files as 1 and 2.

namespace harbor {

enum class RecordChange : int {
  ServerVersion = 1,  // the server offers this version: kept in server.conf
  Downloaded = 2,     // the bundle arrived: moves from server.conf to local.conf
};

}  // namespace harbor
