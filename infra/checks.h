#pragma once
// The card type of the current controller, asked safely.

// The CardType of the current controller, the setup card type when that is 0, or 0 when there
// is no controller info object yet.
int UtGetCardTypeSafely();
