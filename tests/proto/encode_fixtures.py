#!/usr/bin/env python3
"""Writes the wire fixtures of the schema tests with protobuf's own Python runtime.

Every fixture is a pair of files: NAME.in, the bytes a peer sends, and NAME.out, what the Python
runtime writes back after parsing them. The C++ tests parse NAME.in with our generated classes and
must write exactly NAME.out. fixtures.txt lists "NAME TYPE" a line.

usage: encode_fixtures.py PYTHON_OUT_DIR FIXTURE_DIR
"""
import os
import sys

sys.path.insert(0, sys.argv[1])
from com.quorvinlabs import chat_pb2, leaderboard_pb2, lobby2_pb2, log_pb2, messages_pb2  # noqa: E402

fixtures = []


def built(name, message):
    fixtures.append((name, type(message), message.SerializeToString()))


def raw(name, message_class, data):
    fixtures.append((name, message_class, data))


def control_seat():
    packet = messages_pb2.MessagePacket()
    control = packet.control
    control.command = messages_pb2.ControlPacket.SEAT
    control.seat = 3
    control.player.id = "42"
    control.player.name = "Asha"
    control.player.avatar = "guy_3.jpg"
    control.player.chips = 5000
    return packet


def teenpatti_new_round():
    packet = messages_pb2.MessagePacket()
    tp = packet.teenpatti
    tp.command = messages_pb2.TeenpattiPacket.NEW_ROUND
    tp.stake = 100
    tp.dealer = 2
    tp.round_in_progress = True
    tp.total_pot = 1500
    for seat, playing, seen in ((0, True, False), (2, True, True), (4, False, False)):
        status = tp.status.add()
        status.seat = seat
        status.playing = playing
        status.seen = seen
    tp.hukam = "As"
    tp.bet_using_slider = True
    return packet


def seat_and_new_round():
    packet = control_seat()
    packet.MergeFrom(teenpatti_new_round())
    return packet


def teenpatti_result():
    packet = messages_pb2.MessagePacket()
    tp = packet.teenpatti
    tp.command = messages_pb2.TeenpattiPacket.RESULT
    winner = tp.result.add()
    winner.seat = 1
    winner.hand = "As,Ks,Qs"
    winner.type = "Pure Sequence"
    winner.winning = 12000
    loser = tp.result.add()
    loser.seat = 3
    loser.winning = -600
    return packet


def roulette_results():
    packet = messages_pb2.MessagePacket()
    rr = packet.roulette
    rr.command = messages_pb2.RoulettePacket.RESULTS
    rr.spin = 37
    rr.state = messages_pb2.RoulettePacket.STATE_RESULTS
    rr.min_bet = 50
    rr.number.extend([32, 0, 37, 5])
    result = rr.result.add()
    result.seat = 0
    result.result = -300
    result.total = 9700
    status = rr.status.add()
    status.seat = 0
    status.chips = 9700
    return packet


def roulette_bet():
    packet = messages_pb2.MessagePacket()
    rr = packet.roulette
    rr.command = messages_pb2.RoulettePacket.BET
    for spot, amount in ((17, 100), (40, 500)):
        bet = rr.bet.add()
        bet.spot = spot
        bet.amount = amount
    return packet


def rummy_result():
    packet = messages_pb2.MessagePacket()
    rummy = packet.rummy
    rummy.command = messages_pb2.RummyPacket.RESULT
    rummy.game_type = messages_pb2.RUMMY_POOL_101
    rummy.hand = "As,2s,3s:7h,7d,7c"
    status = rummy.status.add()
    status.seat = 2
    status.type = messages_pb2.RummyPacket.PlayerStatus.INVALID
    status.points = 80
    score = rummy.scores.add()
    score.seat = 2
    score.points = 80
    score.coins = -250
    rummy.total_score = 101
    return packet


def lobby():
    packet = lobby2_pb2.LobbyPacket2()
    packet.type = lobby2_pb2.LobbyPacket2.SLOTS
    packet.rating_a = 30
    packet.rating_b = 120
    packet.bonus_amount = 500
    packet.bonus_duration = 240
    packet.plist.append("lobby/cards.plist")
    card = packet.card.add()
    card.x_span = 2
    root = card.root
    root.type = lobby2_pb2.LobbyPacket2.IMAGE_NINE_PATCH
    root.image = "card_base.png"
    root.nine_patch.x = 10
    root.nine_patch.y = 10
    root.nine_patch.width = 30
    root.nine_patch.height = 30
    root.padding.extend([10, 20])
    text = root.child.add()
    text.type = lobby2_pb2.LobbyPacket2.TEXT_DIN_40
    text.text = "TEEN PATTI"
    text.width = 0
    text.width_in_percent = False
    text.color.r = 255
    text.color.g = 200
    text.color.b = 0
    text.opacity = 200
    action = card.action
    action.type = lobby2_pb2.LobbyPacket2.GAME
    action.game = lobby2_pb2.LobbyPacket2.TEENPATTI
    action.teenpatti_variant = messages_pb2.TEENPATTI_HUKAM
    action.min_coins = 1000
    action.filter_value.extend([100, 1000])
    argument = action.arg.add()
    argument.key = "type"
    argument.value = "classic"
    action.assets.append("teenpatti")
    card.filter.show_min_coins = 500
    card.filter.rank_coin = 20000
    return packet


def leaderboard():
    packet = leaderboard_pb2.LeaderboardPacket()
    packet.board_name = "slots_mc"
    packet.minutes_remaining = 2890
    entry = packet.entry.add()
    entry.user_id = 42
    entry.user_name = "Asha"
    entry.user_picture = "guy_1.jpg"
    entry.rank = 1
    entry.score = 987654321
    return packet


def chat_database():
    packet = chat_pb2.ChatDatabase()
    for group, line in (("Greetings", "Hello!"), ("Game", "Nice hand")):
        message = packet.message.add()
        message.group = group
        message.message = line
        message.font = chat_pb2.CHAT_FONT_DEFAULT
    return packet


def chat_preferences():
    packet = chat_pb2.ChatPreferences()
    packet.recent.add().message = "Hello!"
    favorite = packet.favorites.add()
    favorite.message = "Nice hand"
    favorite.font = chat_pb2.CHAT_FONT_DEFAULT
    return packet


def log_batch():
    packet = log_pb2.LogPacket()
    packet.user_id = (1 << 64) - 1
    packet.start_time = 1798000000
    event = packet.event.add()
    event.event = log_pb2.LogPacket.SCENE_OPEN
    event.delta = 0
    argument = event.arg.add()
    argument.name = "scene"
    argument.value = "lobby"
    custom = packet.event.add()
    custom.event = log_pb2.LogPacket.CUSTOM
    custom.delta = 7
    custom.custom_event = "tutorial_done"
    return packet


built("control_seat", control_seat())
built("teenpatti_new_round", teenpatti_new_round())
built("seat_and_new_round", seat_and_new_round())
built("teenpatti_result", teenpatti_result())
built("roulette_results", roulette_results())
built("roulette_bet", roulette_bet())
built("rummy_result", rummy_result())
built("lobby", lobby())
built("leaderboard", leaderboard())
built("chat_database", chat_database())
built("chat_preferences", chat_preferences())
built("log_batch", log_batch())

# Bytes no well-behaved writer produces: values out of range, the packed form, no payload at all.
raw("control_command_10", messages_pb2.ControlPacket, bytes([0x08, 10]))
raw("teenpatti_command_14", messages_pb2.TeenpattiPacket, bytes([0x08, 14, 0x10, 2]))
raw("chat_font_1", chat_pb2.ChatDatabase, bytes([0x0A, 0x08, 0x0A, 0x01, 0x67, 0x12, 0x01, 0x68, 0x18, 0x01]))
raw("roulette_numbers_packed", messages_pb2.RoulettePacket, bytes([0x08, 0x00, 0x42, 0x03, 32, 0, 37]))
raw("lobby_action_type_4", lobby2_pb2.LobbyPacket2,
    bytes([0x08, 0x0A, 0x12, 0x08, 0x0A, 0x02, 0x08, 0x00, 0x12, 0x02, 0x08, 0x04]))
raw("unknown_field_99", messages_pb2.MessagePacket, bytes([0x98, 0x06, 0x07, 0x0A, 0x02, 0x08, 0x05]))
raw("empty_message", messages_pb2.MessagePacket, b"")

out_dir = sys.argv[2]
os.makedirs(out_dir, exist_ok=True)
with open(os.path.join(out_dir, "fixtures.txt"), "w") as manifest:
    for name, message_class, data in fixtures:
        message = message_class()
        message.MergeFromString(data)
        written = message.SerializePartialToString()
        with open(os.path.join(out_dir, name + ".in"), "wb") as f:
            f.write(data)
        with open(os.path.join(out_dir, name + ".out"), "wb") as f:
            f.write(written)
        manifest.write("%s %s\n" % (name, message.DESCRIPTOR.full_name))
