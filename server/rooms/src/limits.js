// Size caps and value checks. Nothing a client sends is trusted: every field is checked
// here before the room or the matchmaker acts on it. The caps match the game client's.
"use strict";

const kMaxRoomName = 64; // UTF-16 units
const kMaxNickname = 32;
const kMaxText = 512;
const kMaxKey = 64; // property keys, method and template names
const kMaxRpcBytes = 1024; // all arguments of one call together
const kMaxPlayers = 255;
const kMaxProperties = 64; // keys per change
const kMaxIdText = 64; // app id, version, region, user id
const kMaxArrayItems = 256;

class LimitError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code; // "InvalidArgument" or "TooLarge"
  }
}

const invalid = (message) => new LimitError("InvalidArgument", message);
const tooLarge = (message) => new LimitError("TooLarge", message);

function text(value, what, max, { allowEmpty = true } = {}) {
  if (typeof value !== "string") throw invalid(`${what} is not text`);
  if (!allowEmpty && value.length === 0) throw invalid(`${what} is empty`);
  // JavaScript string lengths are UTF-16 units.
  if (value.length > max) throw tooLarge(`${what} is longer than ${max}`);
  return value;
}

const isInt32 = (v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;
const isNumber = (v) => typeof v === "number" && Number.isFinite(v);

// A tagged value: [tag, value]. Tags keep int and float apart, which msgpack alone does not.
// Returns the number of bytes it counts for in a call's budget.
function taggedValue(value, what, { allowNull = false, propertyOnly = false } = {}) {
  if (!Array.isArray(value) || value.length !== 2 || typeof value[0] !== "string")
    throw invalid(`${what} is not a tagged value`);
  const [tag, v] = value;
  switch (tag) {
    case "n":
      if (!allowNull) break;
      return 1;
    case "b":
      if (typeof v !== "boolean") break;
      return 1;
    case "i":
      if (!isInt32(v)) break;
      return 4;
    case "f":
      if (!isNumber(v)) break;
      return 4;
    case "s":
      text(v, what, kMaxText);
      return Buffer.byteLength(v, "utf8");
    case "v":
    case "q": {
      if (propertyOnly) break;
      const n = tag === "v" ? 3 : 4;
      if (!Array.isArray(v) || v.length !== n || !v.every(isNumber)) break;
      return 4 * n;
    }
    case "a":
      if (propertyOnly) break;
      if (!Array.isArray(v)) break;
      if (v.length > kMaxArrayItems) throw tooLarge(`${what} has more than ${kMaxArrayItems} items`);
      if (!v.every(isInt32)) break;
      return 4 * v.length;
    default:
      break;
  }
  throw invalid(`${what} is not a valid value`);
}

function args(list, what = "arguments") {
  if (!Array.isArray(list)) throw invalid(`${what} are not a list`);
  let bytes = 0;
  list.forEach((a, i) => {
    bytes += taggedValue(a, `argument ${i + 1}`);
  });
  if (bytes > kMaxRpcBytes) throw tooLarge(`${what} take more than ${kMaxRpcBytes} bytes`);
  return list;
}

function properties(map) {
  if (map === null || typeof map !== "object" || Array.isArray(map)) throw invalid("properties are not a map");
  const keys = Object.keys(map);
  if (keys.length > kMaxProperties) throw tooLarge(`more than ${kMaxProperties} properties`);
  for (const key of keys) {
    text(key, "property key", kMaxKey, { allowEmpty: false });
    taggedValue(map[key], `property "${key}"`, { allowNull: true, propertyOnly: true });
  }
  return map;
}

function name(value, what) {
  return text(value, what, kMaxKey, { allowEmpty: false });
}

function roomName(value) {
  return text(value, "room name", kMaxRoomName, { allowEmpty: false });
}

function nickname(value) {
  return text(value, "nickname", kMaxNickname);
}

function maxPlayers(value) {
  if (!Number.isInteger(value) || value < 0 || value > kMaxPlayers)
    throw invalid(`max players must be 0..${kMaxPlayers}`);
  return value;
}

function id(value, what) {
  return text(value, what, kMaxIdText);
}

function vector(value, n, what) {
  if (!Array.isArray(value) || value.length !== n || !value.every(isNumber)) throw invalid(`${what} is not valid`);
  return value;
}

function integer(value, what) {
  if (!isInt32(value)) throw invalid(`${what} is not an integer`);
  return value;
}

module.exports = {
  LimitError,
  args,
  properties,
  name,
  roomName,
  nickname,
  maxPlayers,
  id,
  vector,
  integer,
  kViewIdsPerActor: 1000,
};
