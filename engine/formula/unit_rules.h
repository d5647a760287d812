// Unit rules: how an operation's result dimensions follow from its operands'.
#pragma once

#include "formula/symbol_table.h"

namespace qleng {

// True when any of the five exponents holds the unknown marker, -128.
bool is_unknown(const kmsr& k);
// A byte comparison of the whole record, not a check exponent by exponent.
bool same_dimension(const kmsr& a, const kmsr& b);

// Each rule fills result from the operands (see unit_rule).
void units_dimensionless(unit_record& result, const parsed_operand* operands, int32_t count);
// Gives a scalar with one angle exponent; none of these rules reads count.
void units_angle(unit_record& result, const parsed_operand* operands, int32_t count);
// Copies all three parts of the first operand's units.
void units_first(unit_record& result, const parsed_operand* operands, int32_t count);
// Keeps each part only where both operands' parts are the same dimension.
void units_sum(unit_record& result, const parsed_operand* operands, int32_t count);
// Product and quotient add or subtract exponents part by part, and square doubles them, with
// overflow giving unknown.
void units_product(unit_record& result, const parsed_operand* operands, int32_t count);
void units_quotient(unit_record& result, const parsed_operand* operands, int32_t count);
void units_square(unit_record& result, const parsed_operand* operands, int32_t count);
// Root and power read only the scalar part and produce a scalar result.
void units_root(unit_record& result, const parsed_operand* operands, int32_t count);
void units_power(unit_record& result, const parsed_operand* operands, int32_t count);
// Take the x or r part of a vector as a scalar.
void units_component_x(unit_record& result, const parsed_operand* operands, int32_t count);
void units_component_r(unit_record& result, const parsed_operand* operands, int32_t count);
// The rules from here through units_time ignore the operands and set a fixed dimension.
void units_position(unit_record& result, const parsed_operand* operands, int32_t count);
void units_velocity(unit_record& result, const parsed_operand* operands, int32_t count);
void units_acceleration(unit_record& result, const parsed_operand* operands, int32_t count);
void units_force(unit_record& result, const parsed_operand* operands, int32_t count);
void units_impulse(unit_record& result, const parsed_operand* operands, int32_t count);
void units_energy(unit_record& result, const parsed_operand* operands, int32_t count);
void units_mass(unit_record& result, const parsed_operand* operands, int32_t count);
void units_moment(unit_record& result, const parsed_operand* operands, int32_t count);
void units_charge(unit_record& result, const parsed_operand* operands, int32_t count);
void units_time(unit_record& result, const parsed_operand* operands, int32_t count);
// Leaves result untouched.
void units_unchanged(unit_record& result, const parsed_operand* operands, int32_t count);

}  // namespace qleng
