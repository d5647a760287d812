// Type codes of the engine's objects: the record codes of the world
// description and the family codes that group them. Objects are made from
// them only through the registry's registered makers.
#pragma once

#include <cstdint>

namespace qleng::object_type {

inline constexpr int32_t stepper = 204;
inline constexpr int32_t body = 1200;  // the family of every body
inline constexpr int32_t polygon_body = 1201;
inline constexpr int32_t circle_body = 1202;
inline constexpr int32_t rect_body = 1203;
inline constexpr int32_t curved_body = 1205;
inline constexpr int32_t piece_shape = 1251;
inline constexpr int32_t rect_shape = 1252;
inline constexpr int32_t circle_shape = 1253;
inline constexpr int32_t drive = 1301;
inline constexpr int32_t contact = 1302;
inline constexpr int32_t point_pair = 1303;
inline constexpr int32_t constraint = 1310;  // also the family of contacts
inline constexpr int32_t point = 1500;       // also the family of every point
inline constexpr int32_t spline_point = 1501;
inline constexpr int32_t gear_point = 1502;
inline constexpr int32_t var_list = 1600;
inline constexpr int32_t data_table = 1701;
inline constexpr int32_t force_group = 1800;
inline constexpr int32_t collision_group = 1802;

}  // namespace qleng::object_type
