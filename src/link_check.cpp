// SPDX-License-Identifier: GPL-3.0-or-later
// The program the layers are linked into to prove that each needs only the layers below it.
int main() { return 0; }
